/*
 * Checks and walks the script text that says which injectors join at each calibration step. The
 * static functions work on plain text, while an object keeps a cursor: setText() stores the
 * trimmed text and rewinds, and each next() moves on by one group and rebuilds the cumulative
 * digits. mask() turns those digits into the bit set used for switching.
 */
#include "autocal/InjectOnScript.h"

#include <QCoreApplication>

QString InjectOnScript::defaultFor(int cylinders) {
    switch (cylinders) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("1+2");
    case 3:
        return QStringLiteral("1+2+3");
    case 4:
        return QStringLiteral("1+2+3+4");
    case 5:
        return QStringLiteral("1+2+3+4+5");
    case 6:
        return QStringLiteral("14+25+36");
    case 7:
        // No built-in order exists for seven; pairs as on eight, the last one alone.
        return QStringLiteral("15+26+37+4");
    case 8:
        return QStringLiteral("15+26+37+48");
    default:
        return {};
    }
}

// Reads the text once and reports the first problem met. A group counts when its first digit
// appears, so a final "+" adds none: "1+2+" passes, while "+1" and "1++2" give EmptyGroup. An
// empty text passes too.
InjectOnScript::Problem InjectOnScript::check(const QString &text, int cylinders) {
    int groups = 0;
    bool groupOpen = false;
    for (const QChar c : text) {
        if (c == u'+') {
            if (!groupOpen)
                return Problem::EmptyGroup;
            groupOpen = false;
            continue;
        }
        if (c < u'1' || c > u'8')
            return Problem::BadCharacter;
        if (c.digitValue() > cylinders)
            return Problem::InjectorAboveCount;
        if (!groupOpen) {
            groupOpen = true;
            if (++groups > MaxGroups)
                return Problem::TooManyGroups;
        }
    }
    return Problem::None;
}

QString InjectOnScript::problemText(Problem problem, int cylinders) {
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::BadCharacter:
        return QCoreApplication::translate(
            "InjectOnScript", "The script may hold only the injectors 1 to 8 and \"+\".");
    case Problem::TooManyGroups:
        return QCoreApplication::translate("InjectOnScript",
                                           "The script may hold at most %1 steps.")
            .arg(MaxGroups);
    case Problem::InjectorAboveCount:
        return QCoreApplication::translate("InjectOnScript",
                                           "The car has %1 cylinders; the script names a higher "
                                           "injector.")
            .arg(cylinders);
    case Problem::EmptyGroup:
        return QCoreApplication::translate("InjectOnScript",
                                           "Every \"+\" must follow at least one injector.");
    }
    return {};
}

QString InjectOnScript::stored(const QString &text) {
    QString s = text;
    // Removes every trailing "+", so "1+2++" is kept as "1+2".
    while (s.endsWith(u'+'))
        s.chop(1);
    return s;
}

// Walks a script of its own, so no other object's position is disturbed.
QStringList InjectOnScript::steps(const QString &text) {
    QStringList result;
    InjectOnScript script(text);
    while (script.next())
        result << script.digits();
    return result;
}

// "14" gives bits 0 and 3, that is 9. Other characters are skipped, and a repeated digit sets the
// same bit again.
quint8 InjectOnScript::maskOf(const QString &digits) {
    quint8 mask = 0;
    for (const QChar c : digits) {
        const int k = c.digitValue();
        if (k >= 1 && k <= MaxInjector)
            mask |= quint8(1u << (k - 1));
    }
    return mask;
}

void InjectOnScript::setText(const QString &text) {
    m_text = stored(text);
    // The cursor is an index into the old text and would be meaningless in the new one.
    rewind();
}

void InjectOnScript::rewind() {
    m_scan = 0;
    m_step = 0;
    m_digits.clear();
}

// With "14+25" the first call finds "+" at 2, takes "14" and sets m_scan to 3; the second finds
// none, takes "1425" and sets it to 6, past the end. A further call returns false and leaves the
// last step current.
bool InjectOnScript::next() {
    if (m_scan >= m_text.size())
        return false;
    int end = m_text.indexOf(u'+', m_scan);
    if (end < 0)
        end = m_text.size();
    ++m_step;
    m_digits = m_text.left(end).remove(u'+');
    m_scan = end + 1;
    return true;
}
