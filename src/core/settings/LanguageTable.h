#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

// The texts of one language file: upper-cased keys to texts, first occurrence winning.
class LanguageTable {
public:
    // Parses the decoded content of a language file. The first line is a header and never read.
    static LanguageTable parse(QStringView content);

    // Looks the key up in any letter case; `found` tells an absent key from an empty text.
    QString text(QStringView key, bool *found = nullptr) const;
    bool contains(QStringView key) const;
    qsizetype size() const { return m_texts.size(); }
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    void addLine(QStringView line);

    QHash<QString, QString> m_texts;
};
