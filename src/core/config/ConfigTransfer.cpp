/*
 * Moves configuration values between the record and the ECU's frames. For a write, a list of
 * parameter codes is filtered by what the codec can send, kept in the collector and later encoded
 * entry by entry. For a read, the matching list is walked in step with the reply, so list order
 * decides which bytes belong to which parameter. The car number takes its own path and also sets
 * the remembered file name through the host callbacks, which are optional and tested before use.
 */
#include "config/ConfigTransfer.h"

#include "config/CarFileName.h"
#include "config/Configuration_Class.h"
#include "config/ParamLists.h"
#include "link/Encodings.h"
#include "settings/CodePage.h"

#include <QDir>
#include <QFileInfo>

ConfigTransfer::ConfigTransfer(Configuration_Class &config, Catalogues &catalogues, QObject *parent)
    : QObject(parent)
    , config_(config)
    , codec_(config, catalogues) {}

ParamEntry ConfigTransfer::Build_Param(int code) {
    configSent_ = true;
    // Code 36 bypasses the codec. Its value is taken from the host, which clears it, so building
    // this entry uses up the pending actions; without a provider it is 0.
    if (code == 36) {
        const int flags = host_.takeServiceFlags ? host_.takeServiceFlags() : 0;
        const auto bytes = Enc16(flags);
        return {36, bytes[0], bytes[1]};
    }
    return codec_.Build_Param(code);
}

int ConfigTransfer::Param_Block_Length() {
    collector_ = sendable(ParamLists::Param_Block_List(config_));
    return ParamLists::writeLength(collector_.size());
}

int ConfigTransfer::Param_Block2_Length() {
    collector_ = sendable(ParamLists::Param_Block2_List(config_));
    return ParamLists::writeLength(collector_.size());
}

QList<int> ConfigTransfer::sendable(QList<int> codes) const {
    // Codes the codec cannot send are dropped here, so the frame length and the payload are both
    // computed from the same shortened list.
    codes.removeIf([this](int code) { return !codec_.canSend(code); });
    return codes;
}

int ConfigTransfer::Build_Change_List(int code) {
    collector_ = sendable(ParamLists::Change_List(code, config_));
    return ParamLists::writeLength(collector_.size());
}

int ConfigTransfer::Build_List(const QList<int> &codes) {
    collector_ = sendable(codes);
    return ParamLists::writeLength(collector_.size());
}

QByteArray ConfigTransfer::Collect_Params() {
    return Collect_Params(collector_);
}

QByteArray ConfigTransfer::Collect_Params(const QList<int> &codes) {
    QByteArray entries;
    entries.reserve(3 * codes.size());
    for (int code : codes) {
        const ParamEntry e = Build_Param(code);
        entries.append(char(e.code)).append(char(e.a)).append(char(e.b));
    }
    return entries;
}

bool ConfigTransfer::walk(const QList<int> &codes, QByteArrayView reply) {
    // Pairs start at byte 2; the last byte is the checksum and never data.
    const qsizetype dataEnd = reply.size() - 1;
    // Two codes need a reply of at least 7 bytes: two leading bytes, two pairs and the checksum.
    // With 6 bytes the first pair is decoded and the second stops the walk with false.
    qsizetype at = 2;
    for (int code : codes) {
        if (at + 1 >= dataEnd)
            return false;
        codec_.Decode_Param(code, std::uint8_t(reply[at]), std::uint8_t(reply[at + 1]));
        at += 2;
    }
    return true;
}

QString ConfigTransfer::cfgFileName() const {
    return host_.cfgFileName ? host_.cfgFileName() : QString();
}

bool ConfigTransfer::Decode_Param_Block(QByteArrayView reply) {
    // The list is not filtered by sendable(), as every code in it uses up a pair of the reply.
    const bool whole = walk(ParamLists::Param_Block_List(config_), reply);
    fileNameKnown_ = !cfgFileName().isEmpty();
    emit paramBlockDecoded();
    return whole;
}

bool ConfigTransfer::Decode_Param_Block2(QByteArrayView reply) {
    const bool whole = walk(ParamLists::Param_Block2_List(config_), reply);
    emit paramBlock2Decoded();
    return whole;
}

void ConfigTransfer::decodeCarNumber(QByteArrayView reply) {
    config_.Car_Num.clear();
    // A reply too short to hold a character is treated like an empty number.
    const auto first = reply.size() > 2 ? std::uint8_t(reply[2]) : 0;
    if (first == 0 || first == 255) {
        // The ECU holds no car number.
        if (host_.setCfgFileName)
            host_.setCfgFileName(QString());
        emit carNumberChanged();
        return;
    }
    QByteArray chars;
    // The bound leaves out the checksum and stops after byte 9, so a full reply of 11 bytes gives
    // up to eight characters.
    for (qsizetype i = 2; i < qMin<qsizetype>(reply.size() - 1, 10); ++i) {
        const auto c = std::uint8_t(reply[i]);
        if (c == 0 || c == 255)
            break;
        chars.append(char(c));
    }
    config_.Car_Num = CodePage::decode(chars, host_.codePage);
    const QString fileName = CarFileName::fileNameFor(config_.Car_Num);
    if (host_.setCfgFileName)
        host_.setCfgFileName(fileName);
    // Cleared before the file is looked up, so a car without a file does not keep the texts of the
    // previous one.
    config_.clearCarAndOwner();
    const QString folder = host_.cfgFilePath ? host_.cfgFilePath() : QString();
    const QString path = QDir(folder).filePath(fileName);
    // An empty folder is ruled out because QDir would take it as the current directory.
    if (host_.readCarAndOwner && !folder.isEmpty() && QFileInfo::exists(path))
        host_.readCarAndOwner(path);
    emit carNumberChanged();
    emit carNumberDecoded();
}

QByteArray ConfigTransfer::carNumberPayload() const {
    // Cut after encoding, so the limit counts bytes and not characters of the text.
    return CodePage::encode(config_.Car_Num, host_.codePage).left(CarFileName::MaxCarNumLength);
}

namespace {
QString baseName(const QString &fileName) {
    // Only the last suffix goes: "AB.12.cfg" gives "AB.12".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}
} // namespace

bool ConfigTransfer::carNumberDiffersFromFile() const {
    // Compared through the safe file name, so a car number that had to be changed for the
    // file system still counts as naming its own file.
    return CarFileName::safeBaseName(config_.Car_Num) != baseName(cfgFileName());
}

void ConfigTransfer::takeCarNumberFromFile() {
    config_.Car_Num = baseName(cfgFileName());
    emit carNumberChanged();
}
