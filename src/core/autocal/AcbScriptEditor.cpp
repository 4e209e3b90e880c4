/*
 * Builds an Inject ON script from button presses or typed text. Additions go through setText(),
 * where InjectOnScript::check() decides and a refusal only fills m_problem; the two clearing
 * methods cut the text directly and drop the message. The enabled queries derive their answers
 * from the text, cylinder count and injector number, so no button state has to be kept in step.
 */
#include "autocal/AcbScriptEditor.h"

#include "autocal/InjectOnScript.h"

#include <algorithm>

AcbScriptEditor::AcbScriptEditor(int cylinders)
    : m_cylinders(std::clamp(cylinders, 1, InjectOnScript::MaxInjector)) {}

void AcbScriptEditor::setCylinders(int cylinders) {
    m_cylinders = std::clamp(cylinders, 1, InjectOnScript::MaxInjector);
    // Follows the new count, so that injector 4 becomes 3 when the count drops from 4 to 3. The
    // text stays as it is.
    m_injector = std::clamp(m_injector, 1, m_cylinders);
}

void AcbScriptEditor::setInjector(int k) {
    m_injector = std::clamp(k, 1, m_cylinders);
}

bool AcbScriptEditor::setText(const QString &text) {
    const InjectOnScript::Problem problem = InjectOnScript::check(text, m_cylinders);
    if (problem != InjectOnScript::Problem::None) {
        m_problem = InjectOnScript::problemText(problem, m_cylinders);
        return false;
    }
    m_problem.clear();
    m_text = text;
    return true;
}

QString AcbScriptEditor::stored() const {
    return InjectOnScript::stored(m_text);
}

void AcbScriptEditor::addSymbol() {
    if (symbolEnabled())
        setText(m_text + QString::number(m_injector));
}

void AcbScriptEditor::addPlus() {
    if (plusEnabled())
        setText(m_text + u'+');
}

void AcbScriptEditor::clearSymbol() {
    m_text.chop(1);
    m_problem.clear();
}

void AcbScriptEditor::clearAll() {
    m_text.clear();
    m_problem.clear();
}

void AcbScriptEditor::setDefault() {
    const QString script = InjectOnScript::defaultFor(m_cylinders);
    if (!script.isEmpty())
        setText(script);
}

int AcbScriptEditor::groups() const {
    return int(InjectOnScript::steps(m_text).size());
}

bool AcbScriptEditor::symbolEnabled() const {
    if (m_text.isEmpty())
        return true;
    // Six groups are the most a run takes: the sixth stays a single injector.
    if (groups() >= InjectOnScript::MaxGroups)
        return false;
    // An injector is offered once: with "1+2" and injector 2 the answer is false.
    return !m_text.contains(QString::number(m_injector));
}

bool AcbScriptEditor::plusEnabled() const {
    if (m_text.isEmpty() || m_text.endsWith(u'+') || groups() >= InjectOnScript::MaxGroups)
        return false;
    // A plus makes sense only while an injector is still unused: with 4 cylinders "1+2+3" may
    // grow, "1+2+3+4" may not.
    for (int k = 1; k <= m_cylinders; ++k) {
        if (!m_text.contains(QString::number(k)))
            return true;
    }
    return false;
}

bool AcbScriptEditor::injectorEnabled() const {
    return groups() < InjectOnScript::MaxGroups;
}

QStringList AcbScriptEditor::stepCaptions() const {
    return InjectOnScript::steps(m_text);
}
