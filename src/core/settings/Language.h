#pragma once

#include "LanguageTable.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Texts by key in the chosen language, falling back to the built-in English table.
// Lookups are batched: load() reads the language file once, release() drops it; a lookup
// outside a batch reads the file for that one text.
class Language : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxListed = 20; // "English" plus up to 19 files
    static inline const QString English = QStringLiteral("English");

    explicit Language(QObject *parent = nullptr);

    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    void setLanguage(const QString &name);
    QString language() const { return m_language; }
    bool isEnglish() const;
    void setEnglishMenu(bool on);
    bool englishMenu() const { return m_englishMenu; }
    void setHintLength(int length) { m_hintLength = length; }
    int hintLength() const { return m_hintLength; }
    // The code page of the language's character set; files with a UTF-8 mark are read as UTF-8.
    void setCodePage(const QString &codePage) { m_codePage = codePage; }
    QString codePage() const { return m_codePage; }

    void load();
    void release();
    bool isLoaded() const { return m_table.has_value(); }

    QString text(QStringView key) const;
    QString textOnce(QStringView key) const;
    // English while the English menu is on, else the chosen language.
    QString englishAwareText(QStringView key) const;
    QString menuText(QStringView key) const;
    static QString builtin(QStringView key);
    // Text once in another language (settings remarks are written in the language of a write).
    QString textIn(const QString &name, QStringView key) const;
    // Whether either table knows the key (controls without a known key keep their text).
    bool knows(QStringView key) const;

    QString wrapHint(const QString &text) const;
    // The language file in use, or empty for English, an unsafe name or a missing file.
    QString languageFilePath() const;
    QStringList languageList() const;
    static QStringList languageList(const QString &folder);

signals:
    // The language or the English-menu choice changed: every shown text must be applied again.
    void changed();

private:
    LanguageTable readTable() const;
    LanguageTable readTable(const QString &name) const;
    QString filePathFor(const QString &name) const;
    QString lookup(const LanguageTable &table, QStringView key) const;

    QString m_folder;
    QString m_language = English;
    bool m_englishMenu = false;
    int m_hintLength = 30;
    QString m_codePage = QStringLiteral("WINDOWS-1252");
    std::optional<LanguageTable> m_table;
};
