#pragma once

// The codes of the exchange scripts by name. The built-in scripts are written as the plain
// number lists of the protocol; every part that registers a hook, requests an operation or
// tests a code uses these names.

// Actions, 21 ... 198. Payload hooks sit on the bulk-write actions (39 ... 45, 111), list
// builders on 66, 68 and 91.
namespace ScriptAction {
enum : int {
    Connect = 21,
    NextWorkMode = 22,
    ForceGas = 23,
    SetPetrol = 24,
    SetAutomat = 25,
    AnnounceLength = 26,
    ServiceAction = 27,

    ReadIdent = 30,
    ReadLive = 31,
    ReadPassword = 32,
    ReadServiceTime = 33,
    ReadCarNum = 34,
    ReadMap = 35,
    ReadParams = 36,
    ReadCorrection = 37,
    ReadParams2 = 38,

    WritePassword = 39,
    WriteServiceTime = 40,
    WriteCarNum = 41,
    WriteParams = 42,
    WriteMap = 43,
    WriteCorrection = 44,
    WriteParams2 = 45,

    DecodeIdent = 50,
    DecodeLive = 51,
    CheckPassword = 52,
    DecodeServiceTime = 53,
    DecodeCarNum = 54,
    DecodeMap = 55,
    DecodeParams = 56,
    DecodeCorrection = 57,
    DecodeParams2 = 58,

    LengthCarNum = 60,
    LengthLive = 61,
    LengthPassword = 62,
    LengthServiceTime = 63,
    LengthCarNumWrite = 64,
    LengthMap = 65,
    BuildParamList = 66,
    LengthCorrection = 67,
    BuildParam2List = 68,

    SaveConfigFile = 70,
    EnterConnected = 71,
    ShortRequest = 72,
    CarNumFromFile = 73,
    ShowReceiving = 74,
    ShowReceived = 75,
    CheckPasswordAgain = 76,
    EndOfWrite = 77,

    SendSensitivity = 80,
    ShowLoader = 83,
    ClearDetectionFlag = 85,
    KeepPassword = 86,
    ShowDetection = 87,
    DisableControls = 88,
    ClearDataSaved2 = 89,
    ShortReply = 90,
    BuildOperationList = 91,
    LengthOperationList = 92,
    ClearRequest = 93,
    ClearSensitivityEvent = 94,
    RequestSave = 95,
    SensitivityUp = 96,
    SensitivityFromTab = 97,
    SensitivityEnd = 98,
    ScalerFirst = 99, // 99 ... 109: the RPM scaler's steps
    ScalerLast = 109,

    LengthRcTable = 110,
    WriteRcTable = 111,
    ReadRcTable = 112,
    DecodeRcTable = 113,

    ReopenIndicators = 196,
    EndOfTransfer = 197,
    PickRequest = 198,
};
} // namespace ScriptAction

// Conditions, 201 ... 221.
namespace ScriptCondition {
enum : int {
    ServiceTimeEnabled = 201,
    CarNumDiffersFromFile = 202,
    AutoSaveDue = 203,
    PasswordCheckOn = 204,
    CorrectionEdited = 205,
    VersionRefused = 206,
    SaveLoadData = 207,
    AutoCalibrationIdle = 208,
    DataSaved = 209,
    WaitOver = 210,
    DataSaved2 = 211,
    SensitivityEvent = 212,
    SensitivityAtLimit = 213,
    ScalerDividerInvalid = 214,
    ScalerEngineTurns = 215,
    ScalerSpeedOutside = 216,
    ScalerNextDivider = 217,
    ScalerNextSensitivity = 218,
    Level20 = 219,
    Level28 = 220,
    RcTableChanged = 221,
};
} // namespace ScriptCondition

// Values of RequestedOperation. Parameter codes 65 ... 158 and 161 ... 166 are operations
// too: write that parameter's group.
namespace ScriptOperation {
enum : int {
    None = 0,
    NextWorkMode = 1,
    WriteConfiguration = 2,
    ReadConfiguration = 3,
    WriteMap = 4,
    ReadMap = 5,
    ForceGas = 6,
    Petrol = 7,
    Automat = 8,
    LoadConfigFile = 9,
    EndOfWrite = 10,
    SaveConfigFile = 11,
    ReadCarNumAndConfiguration = 12,
    SendSensitivity = 14,
    PrepareLoader = 16,
    InjectionDetection = 18,
    WritePassword = 20,
    WritePasswordAndConfiguration = 21,
    ServiceAction = 22,
    WriteServiceTime = 23,
    ReadServiceTime = 24,
    PumpTest = 25,
    SensitivitySearch = 26,
    SensitivityFinal = 27,
    ScalerStart = 28,
    ScalerFinish = 29,
    WriteParams2 = 30,
    LoadErrorFile = 31,
    WritePendingGroup = 32,
};
} // namespace ScriptOperation

// Targets of control code 5.
namespace ScriptChain {
enum : int {
    Polling = 0,
    ReadCarNumAndConfiguration = 1,
    ReadConfiguration = 2,
    WriteConfiguration = 3,
    SensitivityFinal = 4,
    ScalerFinish = 5,
    ScalerThreshold = 6,
};
} // namespace ScriptChain
