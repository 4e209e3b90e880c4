#pragma once

#include "config/ParamCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Catalogues;
class Configuration_Class;

// The configuration's way to and from the ECU: the parameter collector behind Write_Params and
// Write_Params2, the read walks, the car-number exchange and the two flags that decide the
// auto-save after a write. Script actions call these; the frames themselves come from the
// command builders.
class ConfigTransfer : public QObject {
    Q_OBJECT
public:
    // What the transfer needs from the rest of the program (settings, files, service flags).
    struct Host {
        std::function<QString()> cfgFileName;                // setting CFG_File_Name
        std::function<void(const QString &)> setCfgFileName; // remembers a new name
        std::function<QString()> cfgFilePath;                // setting CFG_File_Path
        // Reads the car and owner texts from an existing configuration file into the record.
        std::function<void(const QString &path)> readCarAndOwner;
        // The pending service actions for a code-36 entry; the provider clears them.
        std::function<int()> takeServiceFlags;
        QString codePage = QStringLiteral("WINDOWS-1252"); // of car numbers on the wire
    };

    static constexpr int CarNumberReplyLength = 11;

    ConfigTransfer(Configuration_Class &config, Catalogues &catalogues, QObject *parent = nullptr);

    Host &host() { return host_; }
    ParamCodec &codec() { return codec_; }
    Configuration_Class &config() { return config_; }

    // Raised by every built parameter entry (and the service-time write); never lowered.
    bool Config_Sent() const { return configSent_; }
    void raiseConfigSent() { configSent_ = true; }
    // A configuration file name is known, so writes may save the file.
    bool File_Name_Known() const { return fileNameKnown_; }
    void setFileNameKnown(bool known) { fileNameKnown_ = known; }
    // Condition 203: auto-save after a write.
    bool autoSaveDue() const { return fileNameKnown_ && configSent_; }

    // Build_Param with the flag it raises; code 36 carries the pending service actions.
    ParamEntry Build_Param(int code);

    // Fill the collector's list and return the Write_Params(2) frame length.
    int Param_Block_Length();
    int Param_Block2_Length();
    int Build_Change_List(int code);
    // A list of exactly these parameters (those the firmware takes); the frame length.
    int Build_List(const QList<int> &codes);
    const QList<int> &collectorList() const { return collector_; }
    // Entries of the collector's list, three bytes each, in list order.
    QByteArray Collect_Params();
    QByteArray Collect_Params(const QList<int> &codes);

    // Read walks over a Read_Params / Read_Params2 reply (whole frame, checksum included).
    // A reply shorter than the list decodes the pairs it holds and returns false.
    bool Decode_Param_Block(QByteArrayView reply);
    bool Decode_Param_Block2(QByteArrayView reply);

    // Car number from a Read_Car_Num reply (11 bytes, characters at bytes 2..9).
    void decodeCarNumber(QByteArrayView reply);
    // Bytes 2..9 of Write_Car_Num before padding: the car number's 8-bit characters.
    QByteArray carNumberPayload() const;
    // Condition 202: the car number does not name the remembered configuration file.
    bool carNumberDiffersFromFile() const;
    // Action 73: the car number from the remembered file's base name.
    void takeCarNumberFromFile();

signals:
    void paramBlockDecoded();  // refill the Configuration tab; MonoInject locks force-gas
    void paramBlock2Decoded(); // refill the Errors tab
    void carNumberDecoded();   // refill the car and owner editors
    void carNumberChanged();   // refresh the file-state label

private:
    bool walk(const QList<int> &codes, QByteArrayView reply);
    QList<int> sendable(QList<int> codes) const;
    QString cfgFileName() const;

    Configuration_Class &config_;
    ParamCodec codec_;
    Host host_;
    QList<int> collector_;
    bool configSent_ = false;
    bool fileNameKnown_ = false;
};
