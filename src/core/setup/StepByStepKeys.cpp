/*
 * Maps a key to an outcome without keeping any state: it gets a snapshot of page, focus and
 * enabled buttons, and leaves acting on the result to the caller. onKey() decides while no text
 * field has the focus and hands the chained fields to inField(), which walks them through below()
 * and above(). A default Outcome means Pass.
 */
#include "setup/StepByStepKeys.h"

#include <QtCore/qnamespace.h>

namespace {

using Field = StepByStepKeys::Field;
using Act = StepByStepKeys::Act;
using Outcome = StepByStepKeys::Outcome;

// Enter / Down and Up along each page's fields; the model is skipped while disabled.
Field below(Field f, bool fieldsEnabled) {
    switch (f) {
    case Field::CarNum:
        // Without a car number the model is disabled, so the chain stops here and the key is
        // swallowed.
        return fieldsEnabled ? Field::CarModel : Field::None;
    case Field::CarModel:
        return Field::CarEngine;
    case Field::CarEngine:
        return Field::CarDate;
    case Field::OwnerName:
        return Field::OwnerPhone;
    case Field::OwnerPhone:
        return Field::OwnerAddress;
    default:
        return Field::None;
    }
}

Field above(Field f) {
    switch (f) {
    case Field::CarModel:
        return Field::CarNum;
    case Field::CarEngine:
        return Field::CarModel;
    case Field::CarDate:
        return Field::CarEngine;
    case Field::OwnerPhone:
        return Field::OwnerName;
    case Field::OwnerAddress:
        return Field::OwnerPhone;
    default:
        return Field::None;
    }
}

// None marks the end of a chain: Down on CarDate gives Swallow, not a jump to OwnerName on page 3.
Outcome focusOrSwallow(Field f) {
    return f == Field::None ? Outcome{Act::Swallow, Field::None} : Outcome{Act::Focus, f};
}

} // namespace

StepByStepKeys::Outcome StepByStepKeys::onKey(const State &state, int key) {
    if (state.focused == Field::Other)
        return {};
    if (state.focused != Field::None)
        return inField(state, key);
    switch (key) {
    case Qt::Key_Left:
        return state.backEnabled ? Outcome{Act::Back} : Outcome{};
    case Qt::Key_Right:
        return state.nextEnabled ? Outcome{Act::Next} : Outcome{};
    case Qt::Key_Up:
        // Up enters the chain from its bottom, but while the other fields are disabled CarNum is
        // the one left to take the focus.
        if (state.page == 2)
            return {Act::Focus, state.fieldsEnabled ? Field::CarDate : Field::CarNum};
        if (state.page == 3)
            return {Act::Focus, Field::OwnerAddress};
        return {};
    case Qt::Key_Down:
        if (state.page == 2)
            return {Act::Focus, Field::CarNum};
        if (state.page == 3)
            return {Act::Focus, Field::OwnerName};
        return {};
    default:
        return {};
    }
}

StepByStepKeys::Outcome StepByStepKeys::inField(const State &state, int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        return focusOrSwallow(below(state.focused, state.fieldsEnabled));
    case Qt::Key_Up:
        return focusOrSwallow(above(state.focused));
    case Qt::Key_Left:
        // In a car field Back is off on page 2, the first page of the range.
        if (!state.fieldEmpty)
            return {};
        return state.backEnabled ? Outcome{Act::Back} : Outcome{Act::Swallow};
    case Qt::Key_Right:
        // With text in the field the arrow is passed on, so the caret can move; an empty field
        // turns the page instead.
        if (!state.fieldEmpty)
            return {};
        return state.nextEnabled ? Outcome{Act::Next} : Outcome{Act::Swallow};
    default:
        return {};
    }
}
