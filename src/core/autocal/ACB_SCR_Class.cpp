/*
 * Works out the Inject ON script and step timing for a script type and a cylinder count. The
 * catalogue is a const static built on first use, so the Entry pointers from find() stay valid
 * until the program ends. An entry stores just its name; script and rows are computed on each
 * call.
 */
#include "autocal/ACB_SCR_Class.h"

#include "autocal/InjectOnScript.h"

QString ACB_SCR_Class::Entry::script(int cylinders) const {
    return InjectOnScript::defaultFor(cylinders);
}

ACB_SCR_Class::StepRows ACB_SCR_Class::Entry::rows(int cylinders) const {
    // Rows left out of a list take StepRow's zeros: with 4 cylinders rows 5 and 6 are 0, 0, 0.
    switch (cylinders) {
    case 0:
    case 1:
    case 2:
        return {{{5, 5, 100}, {10, 10, 50}}};
    case 3:
        return {{{2, 2, 100}, {5, 5, 100}, {10, 10, 50}}};
    case 4:
        return {{{2, 2, 100}, {2, 2, 100}, {2, 2, 100}, {10, 10, 50}}};
    case 5:
        return {{{2, 2, 100}, {2, 2, 100}, {2, 2, 100}, {2, 2, 100}, {10, 10, 50}}};
    default:
        // Six, eight and (having no row of its own) seven.
        return {{{2, 2, 100}, {2, 2, 100}, {5, 5, 50}, {5, 5, 50}, {5, 5, 50}, {10, 10, 50}}};
    }
}

ACB_SCR_Class::ACB_SCR_Class()
    : m_entries{Entry{defaultName()}} {}

const ACB_SCR_Class &ACB_SCR_Class::builtIn() {
    static const ACB_SCR_Class catalogue;
    return catalogue;
}

QStringList ACB_SCR_Class::names() const {
    QStringList result;
    for (const Entry &entry : m_entries)
        result << entry.name;
    return result;
}

const ACB_SCR_Class::Entry *ACB_SCR_Class::find(const QString &name) const {
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}
