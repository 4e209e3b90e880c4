#pragma once

// The installation wizard's keyboard: what a key does on a page, depending on the field that
// has the focus. Pages 2 and 3 chain their text fields; elsewhere Left and Right turn pages.
class StepByStepKeys {
public:
    enum class Field {
        None, // no text field has the focus
        CarNum,
        CarModel,
        CarEngine,
        CarDate,
        OwnerName,
        OwnerPhone,
        OwnerAddress,
        Other, // the comments memo: its keys are its own
    };
    enum class Act { Pass, Back, Next, Focus, Swallow };
    struct Outcome {
        Act act = Act::Pass;
        Field focus = Field::None;
        bool operator==(const Outcome &) const = default;
    };
    struct State {
        int page = 1;
        Field focused = Field::None;
        bool fieldEmpty = false;
        bool backEnabled = false;
        bool nextEnabled = false;
        bool fieldsEnabled = true; // the car number's other fields (a car number is typed)
    };

    // key: a Qt::Key value.
    static Outcome onKey(const State &state, int key);

private:
    static Outcome inField(const State &state, int key);
};
