#include "Key_Store.h"

#include "settings/CodePage.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace {

// A blank stands for an empty value or remark.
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

// Fills a key to its column.
const QString Padding(Key_Store::KeyColumns, u' ');

} // namespace

Key_Store::Key_Store(QString codePage)
    : codePage_(codePage.isEmpty() ? CodePage::defaultName() : std::move(codePage)) {}

void Key_Store::setCodePage(const QString &codePage) {
    codePage_ = codePage.isEmpty() ? CodePage::defaultName() : codePage;
}

std::optional<Key_Store::Line> Key_Store::parseLine(const QString &text, int fixedWidth) {
    return parseLine(QStringView(text), fixedWidth);
}

namespace {

// One line cut into its parts, as views of the line (the blank for an empty value or remark
// where the format asks for one). The key is not yet upper-cased.
struct LineParts {
    QStringView key;
    QStringView value;
    QStringView remark;
};

std::optional<LineParts> splitLine(QStringView text, int fixedWidth) {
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
    LineParts parts;
    parts.key = trimmed(line.first(keyEnd));
    const QStringView rest =
        keyEnd + 1 < line.size() ? trimmed(line.sliced(keyEnd + 1)) : QStringView();
    const auto blankOr = [](QStringView part) {
        return part.isEmpty() ? QStringView(Blank) : part;
    };

    if (fixedWidth >= 0) {
        parts.value = blankOr(trimmed(rest.first(std::min<qsizetype>(fixedWidth, rest.size()))));
        parts.remark = Blank;
        return parts;
    }
    const qsizetype brace = rest.indexOf(u'{');
    if (brace < 0) {
        parts.value = blankOr(rest);
        parts.remark = Blank;
        return parts;
    }
    // The writer puts one blank before "{"; trimming drops it without cutting a value that was
    // written by hand with no blank there.
    parts.value = trimmed(rest.first(brace));
    QStringView remark = rest.sliced(brace + 1);
    if (remark.endsWith(u'}'))
        remark.chop(1);
    parts.remark = trimmed(remark);
    return parts;
}

// A string over text held elsewhere, without copying it.
QString rawString(QStringView view) {
    return QString::fromRawData(view.data(), view.size());
}

// A string that owns its characters, safe to keep after the store's text is gone.
QString ownedCopy(const QString &text) {
    return QString(text.constData(), text.size());
}

} // namespace

std::optional<Key_Store::Line> Key_Store::parseLine(QStringView text, int fixedWidth) {
    const std::optional<LineParts> parts = splitLine(text, fixedWidth);
    if (!parts)
        return std::nullopt;
    return Line{parts->key.toString().toUpper(), parts->value.toString(), parts->remark.toString()};
}

QString Key_Store::formatLine(const QString &key, const QString &value, const QString &remark) {
    QString line;
    appendLine(line, key, value, remark);
    line.chop(2);
    return line;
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
    CodePage::FileText file = CodePage::readFile(bytes, codePage_);
    utf8File_ = file.unicode;
    understood_ = file.understood;
    // Lines read from the file stay in this one text: the entries look into it instead of
    // holding a copy each, so a huge file opens without a string per line. Keys are
    // upper-cased in place.
    text_ = std::move(file.text);
    QChar *chars = text_.data();
    const QStringView text = text_;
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
        if (const auto parts = splitLine(text.sliced(begin, end - begin), fixedWidth)) {
            QChar *key = chars + (parts->key.data() - text.data());
            bool ascii = true;
            for (qsizetype i = 0; i < parts->key.size(); ++i) {
                const char16_t c = key[i].unicode();
                if (c >= 0x80)
                    ascii = false;
                else if (c >= u'a' && c <= u'z')
                    key[i] = QChar(c - u'a' + u'A');
            }
            // Letters beyond ASCII may change length when upper-cased: those keys get their own
            // string.
            keys_.append(ascii ? rawString(parts->key) : parts->key.toString().toUpper());
            values_.append(rawString(parts->value));
            remarks_.append(rawString(parts->remark));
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
    if (key.isUpper())
        return index_.value(key, -1);
    // Upper-cased in place in a kept buffer: once it has grown, a look-up allocates nothing.
    upperKey_.resize(key.size());
    std::memcpy(upperKey_.data(), key.constData(), size_t(key.size()) * sizeof(QChar));
    upperKey_ = std::move(upperKey_).toUpper();
    return index_.value(upperKey_, -1);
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
    return Entry{ownedCopy(values_.at(lastIndex_)), ownedCopy(remarks_.at(lastIndex_))};
}

std::optional<int> Key_Store::Store_Get_Int(const QString &key) {
    lastIndex_ = indexOf(key);
    if (lastIndex_ < 0)
        return std::nullopt;
    // Only an optional minus and decimal digits: no blanks, no plus, no hexadecimal.
    const QStringView text = values_.at(lastIndex_);
    const QStringView digits = text.startsWith(u'-') ? text.sliced(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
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

bool Key_Store::hasKeyStartingWith(QStringView prefix) const {
    return std::any_of(keys_.cbegin(), keys_.cend(), [prefix](const QString &key) {
        return key.startsWith(prefix, Qt::CaseInsensitive);
    });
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

QStringList Key_Store::keys() const {
    QStringList keys;
    keys.reserve(keys_.size());
    for (const QString &key : keys_)
        keys.append(ownedCopy(key));
    return keys;
}

void Key_Store::appendLine(QString &text, QStringView key, QStringView value, QStringView remark) {
    if (key.size() >= KeyColumns) {
        text += key.first(KeyColumns);
        text += u' ';
    } else {
        text += key;
        text += QStringView(Padding).first(KeyColumns - key.size());
    }
    text += value;
    text += u" {";
    text += remark;
    text += u"}\r\n";
}

bool Key_Store::Store_Save(const QString &path) {
    qsizetype length = 0;
    for (int i = 0; i < keys_.size(); ++i)
        length += std::max<qsizetype>(keys_.at(i).size() + 1, KeyColumns) + values_.at(i).size() +
                  remarks_.at(i).size() + 5;
    QString text;
    text.reserve(length);
    for (int i = 0; i < keys_.size(); ++i)
        appendLine(text, keys_.at(i), values_.at(i), remarks_.at(i));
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
    text_.clear();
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
