#pragma once

// The codes of the auto-calibration programs by name.
namespace AcbControl {
enum : int { Stop = 0, Jump = 2, Loop = 3, Arm = 4, Prompt = 7 };
} // namespace AcbControl

namespace AcbAction {
enum : int {
    Wait = 20,
    Nothing = 21,
    PetrolPauseWithMode = 22,
    PetrolPause = 23,
    PetrolSampleWithMode = 24,
    PetrolSample = 25,
    GasPauseWithMode = 26,
    GasPause = 27,
    GasSampleWithMode = 28,
    GasSample = 29,
    TransmitMap = 30,
    RestoreMap = 31,
    ResetProgress = 32,
    GasPauseShort = 33,
    RewindScript = 34,
    Begin = 35,
    RangeExhausted = 36,
    End = 37,
    Finish = 199,
};
} // namespace AcbAction

namespace AcbCondition {
enum : int {
    Accepted = 200,
    NotAccepted = 201,
    NoFurtherGroup = 202,
    NextGroupTaken = 203,
    Adjusted = 213,
    NotAdjusted = 214,
};
} // namespace AcbCondition

// Prompt numbers of control code 7.
namespace AcbPrompt {
enum : int {
    RunAutoCalibration = 1,
    Start = 2,
    Wait = 3,
    Stoped = 8,
    Failed = 9,
    Connect = 12,
    Completion = 13,
    NotPetrol = 17,
};
} // namespace AcbPrompt
