/*
 * Answers text lookups from a language file, with built-in English for keys that the file lacks or
 * leaves empty. m_table holds the file only between load and release: text uses it when it is
 * there, while textOnce reads the file anew each time. File reading runs through readTable, which
 * gets the path from filePathFor and hands the decoded content to LanguageTable. Failures are not
 * reported: a refused name or an unreadable file gives an empty table, and so English texts.
 */
#include "Language.h"

#include "CodePage.h"
#include "HintWrap.h"
#include "Language_En.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString FileSuffix = QStringLiteral(".lng");

// The name comes from the settings file: it must stay a plain file name inside the folder.
bool isPlainName(const QString &name) {
    // Slashes and the colon would lead to another folder or drive, and the dot would allow "..".
    // languageList cuts names at the first dot, so the names it lists hold none.
    static const QString Forbidden = QStringLiteral("/\\:.");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (Forbidden.contains(c) || c.unicode() < 32)
            return false;
    }
    return true;
}

} // namespace

Language::Language(QObject *parent)
    : QObject(parent) {}

void Language::setFolder(const QString &folder) {
    // Takes effect at the next read; a table already loaded stays in use.
    m_folder = folder;
}

void Language::setLanguage(const QString &name) {
    if (name == m_language)
        return;
    m_language = name;
    // Dropped before changed is emitted, so that slots asking for texts do not get the old
    // language's table.
    m_table.reset();
    emit changed();
}

bool Language::isEnglish() const {
    return m_language == English;
}

void Language::setEnglishMenu(bool on) {
    if (on == m_englishMenu)
        return;
    m_englishMenu = on;
    emit changed();
}

void Language::load() {
    // For English or a missing file this stores an empty table, and isLoaded is still true.
    m_table = readTable();
}

void Language::release() {
    m_table.reset();
}

QString Language::text(QStringView key) const {
    if (!m_table)
        return textOnce(key);
    return lookup(*m_table, key);
}

QString Language::textOnce(QStringView key) const {
    if (isEnglish())
        return builtin(key);
    return lookup(readTable(), key);
}

QString Language::englishAwareText(QStringView key) const {
    // Unlike menuText this reads the file even inside a batch, because textOnce ignores m_table.
    return m_englishMenu ? builtin(key) : textOnce(key);
}

QString Language::menuText(QStringView key) const {
    return m_englishMenu ? builtin(key) : text(key);
}

QString Language::builtin(QStringView key) {
    return Language_En::text(key);
}

bool Language::knows(QStringView key) const {
    // The built-in table is asked first, which spares a file read for the keys it has.
    if (Language_En::contains(key))
        return true;
    if (isEnglish())
        return false;
    return m_table ? m_table->contains(key) : readTable().contains(key);
}

QString Language::lookup(const LanguageTable &table, QStringView key) const {
    if (isEnglish())
        return builtin(key);
    // An empty translation counts as missing, so a key without text in the file shows in English.
    const QString translated = table.text(key);
    return translated.isEmpty() ? builtin(key) : translated;
}

QString Language::wrapHint(const QString &text) const {
    return HintWrap::wrap(text, m_hintLength);
}

QString Language::languageFilePath() const {
    return filePathFor(m_language);
}

QString Language::filePathFor(const QString &name) const {
    if (name == English || !isPlainName(name) || m_folder.isEmpty())
        return {};
    const QDir dir(m_folder);
    const QString wanted = name + FileSuffix;
    // The exact spelling is tried first and so wins over a file that differs only in letter case.
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    // The list matches "*.lng" in any letter case, so the file may be spelled differently.
    const QStringList files = dir.entryList({QStringLiteral("*") + FileSuffix}, QDir::Files);
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return {};
}

QString Language::textIn(const QString &name, QStringView key) const {
    // Reads the named file on each call and leaves the current language and its loaded table
    // alone.
    const QString translated = readTable(name).text(key);
    return translated.isEmpty() ? builtin(key) : translated;
}

LanguageTable Language::readTable() const {
    return readTable(m_language);
}

LanguageTable Language::readTable(const QString &name) const {
    const QString path = filePathFor(name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return LanguageTable::parse(CodePage::decodeFile(file.readAll(), m_codePage));
}

QStringList Language::languageList() const {
    return languageList(m_folder);
}

QStringList Language::languageList(const QString &folder) {
    // English counts towards MaxListed. The files come sorted without regard to case, so those
    // past the limit are the last by name.
    QStringList names{English};
    if (folder.isEmpty())
        return names;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*") + FileSuffix},
                                                     QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files) {
        if (names.size() >= MaxListed)
            break;
        // An "English.lng" adds nothing, as the list already starts with that name.
        const QString name = file.section(u'.', 0, 0);
        // "German.old.lng" would list a second "German" that opens the same file.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}
