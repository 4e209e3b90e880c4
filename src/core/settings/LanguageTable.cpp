/*
 * Breaks the content of a language file into lines and keeps one key and text for each. parse
 * finds the line ends and addLine splits and stores. Keys are upper-cased both there and in the
 * lookups, which is what makes letter case irrelevant.
 */
#include "LanguageTable.h"

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

} // namespace

LanguageTable LanguageTable::parse(QStringView content) {
    LanguageTable table;
    bool header = true;
    qsizetype start = 0;
    // Lines end in CR LF, but files edited elsewhere may use LF or CR alone.
    for (qsizetype i = 0; i <= content.size(); ++i) {
        // The loop runs one step past the last character, so a final line without a line end is
        // still added.
        const bool end = i == content.size();
        if (!end && content[i] != u'\r' && content[i] != u'\n')
            continue;
        if (!header)
            table.addLine(content.sliced(start, i - start));
        header = false;
        if (!end && content[i] == u'\r' && i + 1 < content.size() && content[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return table;
}

void LanguageTable::addLine(QStringView line) {
    const QStringView rest = trimmedBlanks(line);
    // Blank lines and lines that start with a brace carry no text.
    if (rest.isEmpty() || rest.front() == u'{')
        return;
    qsizetype keyEnd = 0;
    while (keyEnd < rest.size() && !isBlank(rest[keyEnd]))
        ++keyEnd;
    const QString key = rest.first(keyEnd).toString().toUpper();
    if (m_texts.contains(key))
        return;
    // "  ok_btn   Save file " is stored as OK_BTN with "Save file". A key standing alone gets an
    // empty text, and contains still finds it.
    m_texts.insert(key, trimmedBlanks(rest.sliced(keyEnd)).toString());
}

QString LanguageTable::text(QStringView key, bool *found) const {
    const auto it = m_texts.constFind(key.toString().toUpper());
    if (found)
        *found = it != m_texts.cend();
    return it != m_texts.cend() ? *it : QString();
}

bool LanguageTable::contains(QStringView key) const {
    return m_texts.contains(key.toString().toUpper());
}
