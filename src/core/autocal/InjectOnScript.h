#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The Inject ON script: injector digits "1" ... "8" in groups closed by "+", one group per
// calibration step. A step switches the injectors of its own group and of all groups before it.
class InjectOnScript {
public:
    static constexpr int MaxGroups = 6;
    static constexpr int MaxInjector = 8;

    enum class Problem { None, BadCharacter, TooManyGroups, InjectorAboveCount, EmptyGroup };

    // The default script of a cylinder count; empty where there is none.
    static QString defaultFor(int cylinders);
    // Why a text cannot be a script for this many cylinders (a final "+" is allowed while
    // editing; it is dropped when stored).
    static Problem check(const QString &text, int cylinders);
    static QString problemText(Problem problem, int cylinders);
    // The text as it is kept: without a final "+".
    static QString stored(const QString &text);
    // The cumulative injector digits of every step ("14+25" gives "14", "1425").
    static QStringList steps(const QString &text);
    // Bit k - 1 for each injector digit k.
    static quint8 maskOf(const QString &digits);

    InjectOnScript() = default;
    explicit InjectOnScript(const QString &text) { setText(text); }

    void setText(const QString &text);
    QString text() const { return m_text; }
    // Back before the first group; no step, no injectors.
    void rewind();
    // Takes the next group as the next step; false when there is none.
    bool next();
    int step() const { return m_step; }
    // Injectors of the current step (cumulative), as digits and as a mask.
    QString digits() const { return m_digits; }
    quint8 mask() const { return maskOf(m_digits); }

private:
    QString m_text;
    int m_scan = 0; // index of the next group's first character
    int m_step = 0;
    QString m_digits;
};
