#include "Key_Store.h"

#include "settings/CodePage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString Blank = QStringLiteral(" ");

// Blanks and control characters count as white space in these files.
bool isBlankOrControl(QChar c) {
    return c.unicode() <= 0x20;
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// A blank stands for an empty value or remark; sharing one string keeps huge files small.
QString blankOr(QStringView text) {
    return text.isEmpty() ? Blank : text.toString();
}

} // namespace

Key_Store::Key_Store(QString codePage)
    : codePage_(codePage.isEmpty() ? CodePage::defaultName() : std::move(codePage)) {}

void Key_Store::setCodePage(const QString &codePage) {
    codePage_ = codePage.isEmpty() ? CodePage::defaultName() : codePage;
}

std::optional<Key_Store::Line> Key_Store::parseLine(const QString &text, int fixedWidth) {
    return parseLine(QStringView(text), fixedWidth);
}

std::optional<Key_Store::Line> Key_Store::parseLine(QStringView text, int fixedWidth) {
    qsizetype start = 0;
    while (start < text.size() && isBlankOrControl(text.at(start)))
        ++start;
    const QStringView line = text.sliced(start);
    if (line.isEmpty() || line.startsWith(u'{') || line.startsWith(u'['))
        return std::nullopt;

    qsizetype keyEnd = 0;
    while (keyEnd < line.size() && line.at(keyEnd) != u' ' && line.at(keyEnd) != u'=' &&
           line.at(keyEnd) != u'\t')
        ++keyEnd;
    Line result;
    result.key = trimmed(line.first(keyEnd)).toString().toUpper();
    const QStringView rest =
        keyEnd + 1 < line.size() ? trimmed(line.sliced(keyEnd + 1)) : QStringView();

    if (fixedWidth >= 0) {
        result.value = blankOr(trimmed(rest.first(std::min<qsizetype>(fixedWidth, rest.size()))));
        result.remark = Blank;
        return result;
    }
    const qsizetype brace = rest.indexOf(u'{');
    if (brace < 0) {
        result.value = blankOr(rest);
        result.remark = Blank;
        return result;
    }
    // The writer puts one blank before "{"; trimming drops it without cutting a value that was
    // written by hand with no blank there.
    result.value = trimmed(rest.first(brace)).toString();
    QStringView remark = rest.sliced(brace + 1);
    if (remark.endsWith(u'}'))
        remark.chop(1);
    result.remark = trimmed(remark).toString();
    return result;
}

QString Key_Store::formatLine(const QString &key, const QString &value, const QString &remark) {
    const QString paddedKey = key.size() >= KeyColumns ? key.left(KeyColumns) + Blank
                                                       : key.leftJustified(KeyColumns, u' ');
    return paddedKey + value + QStringLiteral(" {") + remark + QStringLiteral("}");
}

bool Key_Store::openFile(const QString &path, int fixedWidth) {
    Store_Close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = file.exists() ? file.errorString() : QString();
        return false;
    }
    Store_Open_Bytes(file.readAll(), fixedWidth);
    return true;
}

void Key_Store::Store_Open_Bytes(const QByteArray &bytes, int fixedWidth) {
    Store_Close();
    const CodePage::FileText file = CodePage::readFile(bytes, codePage_);
    utf8File_ = file.unicode;
    understood_ = file.understood;
    const QStringView text = file.text;
    const qsizetype lines = std::count(text.cbegin(), text.cend(), u'\n') + 1;
    keys_.reserve(lines);
    values_.reserve(lines);
    remarks_.reserve(lines);
    // Files written by hand may end lines in LF or CR alone.
    qsizetype begin = 0;
    while (begin <= text.size()) {
        qsizetype end = begin;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        if (auto parsed = parseLine(text.sliced(begin, end - begin), fixedWidth)) {
            keys_.append(std::move(parsed->key));
            values_.append(std::move(parsed->value));
            remarks_.append(std::move(parsed->remark));
        }
        if (end < text.size() && text.at(end) == u'\r' && end + 1 < text.size() &&
            text.at(end + 1) == u'\n')
            ++end;
        begin = end + 1;
    }
    rebuildIndex();
}

bool Key_Store::Store_Open(const QString &path) {
    return openFile(path, -1);
}

bool Key_Store::Store_Open_Or_New(const QString &path) {
    if (Store_Open(path))
        return true;
    const QString error = error_;
    Store_Close();
    error_ = error;
    return !QFile::exists(path);
}

bool Key_Store::Store_Open_Fixed(const QString &path, int n) {
    return openFile(path, n);
}

int Key_Store::indexOf(const QString &key) const {
    return index_.value(key.toUpper(), -1);
}

void Key_Store::append(const QString &key, const QString &value, const QString &remark) {
    // A repeated key keeps finding its first line, as a scan from the top would.
    // Keys read from a file are upper case already and share their text with the index.
    const QString upper = key.isUpper() ? key : key.toUpper();
    if (!index_.contains(upper))
        index_.insert(upper, static_cast<int>(keys_.size()));
    keys_.append(key);
    values_.append(value);
    remarks_.append(remark);
}

void Key_Store::rebuildIndex() {
    index_.clear();
    index_.reserve(keys_.size());
    // From the last line up, so the first of repeated keys is the one found.
    for (int i = static_cast<int>(keys_.size()) - 1; i >= 0; --i) {
        const QString &key = keys_.at(i);
        index_.insert(key.isUpper() ? key : key.toUpper(), i);
    }
}

std::optional<Key_Store::Entry> Key_Store::Store_Find(const QString &key) {
    lastIndex_ = indexOf(key);
    if (lastIndex_ < 0)
        return std::nullopt;
    return Entry{values_.at(lastIndex_), remarks_.at(lastIndex_)};
}

std::optional<int> Key_Store::Store_Get_Int(const QString &key) {
    const auto entry = Store_Find(key);
    if (!entry)
        return std::nullopt;
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    if (!decimal.match(entry->value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = entry->value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> Key_Store::Store_Get_Bool(const QString &key) {
    const auto entry = Store_Find(key);
    if (!entry)
        return std::nullopt;
    if (entry->value.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (entry->value.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

bool Key_Store::Store_Find_Value(const QString &text) const {
    return values_.contains(text, Qt::CaseInsensitive);
}

void Key_Store::Store_Set(const QString &key, const QString &value, const QString &remark) {
    const int index = indexOf(key);
    if (index < 0) {
        append(key, value, remark);
        return;
    }
    keys_[index] = key;
    values_[index] = value;
    remarks_[index] = remark;
}

void Key_Store::Store_Set_Int(const QString &key, int value, const QString &remark) {
    Store_Set(key, QString::number(value), remark);
}

void Key_Store::Store_Set_Bool(const QString &key, bool value, const QString &remark) {
    Store_Set(key, value ? QStringLiteral("True") : QStringLiteral("False"), remark);
}

bool Key_Store::Store_Delete(const QString &key) {
    const int index = indexOf(key);
    if (index < 0)
        return false;
    keys_.removeAt(index);
    values_.removeAt(index);
    remarks_.removeAt(index);
    rebuildIndex();
    return true;
}

bool Key_Store::Store_Save(const QString &path) {
    QString text;
    for (int i = 0; i < keys_.size(); ++i)
        text += formatLine(keys_.at(i), values_.at(i), remarks_.at(i)) + QStringLiteral("\r\n");
    // A file the user keeps in UTF-8 stays UTF-8, so no character is lost to the code page.
    const QByteArray bytes =
        utf8File_ ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : CodePage::encode(text, codePage_);
    if (!understood_ && QFile::exists(path) && !backUp(path))
        return false;
    // Unbuffered, so a short write (full disk) shows in write()'s count: a buffered QSaveFile
    // can commit a truncated file as a success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        error_ = file.error() == QFileDevice::NoError ? QStringLiteral("Write failed: %1").arg(path)
                                                      : file.errorString();
        file.cancelWriting();
        return false;
    }
    Store_Close();
    return true;
}

bool Key_Store::backUp(const QString &path) {
    // What we could not read may still matter to the user: keep it whole before replacing it.
    const QString backup = backupPathFor(path);
    QFile original(path);
    QSaveFile copy(backup);
    if (!original.open(QIODevice::ReadOnly) ||
        !copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error_ = original.isOpen() ? copy.errorString() : original.errorString();
        return false;
    }
    const QByteArray bytes = original.readAll();
    if (copy.write(bytes) != bytes.size() || !copy.commit()) {
        error_ = copy.error() == QFileDevice::NoError
                     ? QStringLiteral("Write failed: %1").arg(backup)
                     : copy.errorString();
        copy.cancelWriting();
        return false;
    }
    return true;
}

void Key_Store::Store_Close() {
    keys_.clear();
    values_.clear();
    remarks_.clear();
    index_.clear();
    lastIndex_ = -1;
    utf8File_ = false;
    understood_ = true;
    error_.clear();
}

bool Key_Store::Store_Set_One(const QString &path, const QString &key, const QString &value,
                              const QString &remark, const QString &codePage) {
    Key_Store store(codePage);
    if (!store.Store_Open_Or_New(path))
        return false;
    store.Store_Set(key, value, remark);
    return store.Store_Save(path);
}

std::optional<QString> Key_Store::Store_Get_One(const QString &path, const QString &key,
                                                const QString &codePage) {
    Key_Store store(codePage);
    if (!store.Store_Open(path))
        return std::nullopt;
    const auto entry = store.Store_Find(key);
    if (!entry)
        return std::nullopt;
    return entry->value;
}

QString Key_Store::Strip_Extension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

std::optional<Key_Store::SplitPath> Key_Store::Split_Path(const QString &path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    if (cut < 0)
        return std::nullopt;
    return SplitPath{path.left(cut), path.mid(cut + 1)};
}
