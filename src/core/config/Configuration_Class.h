#pragma once

#include "config/FirmwareRule.h"

#include <QString>
#include <array>
#include <cstdint>

// One kind of error record: the per-kind settings of the ECU's error monitor.
struct OBD_Kind_Settings {
    bool ON = false;      // monitoring on
    bool GP_ON = false;   // change gas -> petrol on error
    bool RC_ON = false;   // driver warning
    bool Save_ON = false; // error reset at next trip
    int Filter = 0;       // fault duration before the error is set, s (RPM: 0.1 s), one byte
    int Delay = 0;        // start of monitoring, s, multiple of 5, 0..600

    bool operator==(const OBD_Kind_Settings &) const = default;
};

// The ECU's configuration plus the car, owner and service data only the program keeps.
// A plain value record: no behaviour, no validation. Fields are named after their .cfg keys
// and hold values in the units noted (the ECU's raw units appear only in ParamCodec).
// Byte and uint16 fields of the ECU are held as int; ConfigFieldTable knows their ranges.
class Configuration_Class {
public:
    static constexpr int OBD_Kind_Count = 10;
    static constexpr int RC_Level_Size = 128;

    // The ten error-record kinds in their fixed order; the .cfg keys are "OBD_" + name + suffix.
    static const std::array<const char *, OBD_Kind_Count> &OBD_Kind_Names();

    // Identification of the connected ECU.
    QString Program_Name = QStringLiteral("Ostrel");
    QString Program_Version;
    QString Program_Date; // "yyyy.mm.dd"
    int Work_Gas = 0;     // minutes
    int Work_Petrol = 0;  // minutes
    // Major * 100 + minor of Program_Version, 0 when unknown; set with the identification.
    int Version_Code = 0;

    // Engine speed source.
    QString RPM_Divider = QStringLiteral("1:1");
    int RPM_Sensitiv = 300; // 0.01 V
    int RPM_Filter = 10;    // 0.1 ms
    bool RPM_AutoFilter_ON = false;
    bool RPM_Virtual_ON = false;
    bool PG_DualFuelInject_ON = false;

    // Switching petrol -> gas.
    int PG_PressInject = 300; // 0.01 bar
    int PG_RPM = 600;
    int PG_Time = 20;        // 0.1 s
    int PG_Delay = 5;        // s
    int PG_PrimingTime = 40; // s
    int PG_PrimingTime_1 = 210;
    int PG_PrimingTime_2 = 120;
    int PG_PrimingTime_3 = 60;
    int PG_PrimingTime_4 = 40;
    int PG_PrimingTime_5 = 20;
    int PG_PrimingTime_6 = 14;
    bool PG_GAS_Accident_ON = true;
    int PG_GAS_Accident_Num = 0;
    bool PG_GAS_Hot_Engine_ON = false;

    // Switching gas -> petrol.
    bool GP_Buzzer_ON = true;
    bool GP_PressMore_ON = true;
    int GP_PressMore = 30; // whole bar
    bool GP_PressLess_ON = false;
    int GP_PressLess = 300; // 0.01 bar
    int GP_Time = 5;        // s
    bool GP_PressLow_ON = true;
    int GP_PressDrop = 240;    // 0.01 bar
    int GP_PressRise = 200;    // 0.01 bar
    int GP_PressInit = 50;     // 0.01 bar
    int GP_MinPetTime = 50;    // 0.1 s
    int GP_MinGasTime = 10;    // 0.1 s
    int GP_MaxPetTime = 100;   // 0.1 s
    int GP_StoreInterval = 10; // 0.1 s
    int GP_BackStepNum = 6;

    // Temporary switching gas <-> petrol.
    bool GPG_RPM_Temp_ON = true;
    int GPG_RPM_Petrol = 5000;
    int GPG_RPM_Gas = 4900;
    bool GPG_RPM_Idle_ON = false;
    int GPG_RPM_Idle = 500;
    bool GPG_CutOff_Cycles_ON = false;
    int GPG_CutOff_Cycles = 20;

    // Gas injectors.
    QString Inject_Type;
    int Inject_Num = 4;
    int Inject_Range = 32;   // ms
    int Inject_Start = 3500; // µs
    int Inject_Duty = 322;   // ticks of Inject_Period
    int Inject_Period = 800; // 1/16 µs

    // Petrol injection.
    bool Polarity_Pulse_ON = false;
    bool NoSequentInject = false;
    bool MonoInject = false;
    bool Petrol_Filter_ON = true;
    int Petrol_Filter_Time = 1200; // µs
    int Petrol_Filter_Factor = 50; // hundredths
    bool Petrol_Pass_ON = false;
    bool MAZDA_Mode_ON = false;
    int MAZDA_Mode_Factor = 100; // hundredths

    // Gas pump.
    QString Pump_Type;
    bool Pump_Dry_Test_ON = true;
    int Pump_MeasureDelay = 25; // ms
    int Pump_PressRise = 130;   // 0.01 bar
    int Pump_Time = 95;         // 0.1 s

    // Gas level sensor.
    QString Level_Type;
    bool Level_Buzzer_ON = true;
    bool Level_Invert = false;
    bool Level_90 = false;
    int Level1 = 61; // 10-bit counts of 5 V
    int Level2 = 174;
    int Level3 = 286;
    int Level4 = 399;
    int Level5 = 512;
    int GF_ETALON = 1288; // uint16

    // Pressure sensor: bar = C1 * volts + C2.
    QString MAP_Sensor_Type;
    bool MAP_Sensor_C2_Absolute = false;
    int MAP_Sensor_C1 = 6600; // 0.001 bar per volt
    int MAP_Sensor_C2 = 1307; // minus C2, 0.001 bar
    int MAP_OffSet = 500;
    int MAP_Sensor_Aver_Freq = 100; // ms

    // Lambda sensor.
    QString Lambda_Type;
    int Lambda_Scale = 5; // 1, 3 or 5
    bool Lambda_ON = true;

    // Car and owner.
    QString Car_Num; // at most 8 characters; the ECU keeps it, see CarFileName for the file
    QString Car_Model;
    QString Car_Engine;
    QString Car_Jet;
    QString Date_Save;
    QString Date_Mounting;
    QString User_Name;
    QString User_Phone;
    QString User_Address;
    QString Car_Comments; // CR stored as 0x1D, LF as 0x1A

    // Service time.
    int ST_Set = 0;     // hours on gas
    int ST_Remains = 0; // minutes
    int ST_Speed = 60;  // km/h
    bool ST_Block_Gas = false;

    // Pump hydraulic conditioning, manual injection delay.
    bool Pump_Hydr_Cond_ON = true;
    int Pump_Hydr_Cond_Time_On = 150; // 0.1 s
    int Pump_Hydr_Cond_Time_Off = 30; // 0.1 s
    bool Inject_Delay_ON = false;
    int Inject_Delay = 800; // µs

    // Two-fuel function.
    bool GPG_2Fuel_ON = false;
    int GPG_2Fuel_Temp = 70;   // degC
    int GPG_2Fuel_Period = 30; // s
    int GPG_2Fuel_RPM_1 = 1500;
    int GPG_2Fuel_RPM_2 = 4000;
    int GPG_2Fuel_Petrol_1 = 3000; // µs
    int GPG_2Fuel_Petrol_2 = 6500; // µs
    int GPG_2Fuel_Time_11 = 1;     // s
    int GPG_2Fuel_Time_12 = 2;
    int GPG_2Fuel_Time_21 = 3;
    int GPG_2Fuel_Time_22 = 4;
    int GPG_2Fuel_Delay = 30; // s

    // Brown wire.
    int RPM_Brown_Wire = 1;            // 1 + RPM_Virtual_ON + RPM_Virtual_Logic_ON
    int RPM_Virtual_Power_Volt = 1300; // 0.01 V
    bool RPM_Virtual_Logic_ON = false;
    bool RPM_Virtual_Logic_BS = false;
    int RPM_Virtual_Logic_Volt = 500; // 0.01 V

    // Dry start.
    bool PG_Dry_Start_ON = false;
    int PG_Dry_Start_Count = 8;
    int PG_Dry_Start_Count_1 = 8;
    int PG_Dry_Start_Count_2 = 8;
    int PG_Dry_Start_Count_3 = 8;
    int PG_Dry_Start_Count_4 = 8;
    int PG_Dry_Start_Count_5 = 8;
    int PG_Dry_Start_Count_6 = 8;

    // Error records.
    bool OBD_ON = false;
    int OBD_Gas_Pulse = 0; // ms
    QString OBD_Clear_Date;
    int OBD_Inject_Volt_Min = 0; // 0.01 V
    int OBD_Inject_Volt_Max = 0;
    int OBD_Pump_Volt_Min = 0;
    int OBD_Pump_Volt_Max = 0;
    int OBD_Solenoid_Volt_Min = 0;
    int OBD_Solenoid_Volt_Max = 0;
    int OBD_Press_Volt_Min = 0;
    int OBD_Press_Volt_Max = 0;
    int OBD_Pressure_Low = 0; // 0.01 bar
    int OBD_Pressure_High = 0;
    int OBD_Voltage_Low = 0; // 0.01 V
    int OBD_Voltage_High = 0;
    int OBD_Temper_Low = 0; // degC
    int OBD_Temper_High = 0;
    std::array<OBD_Kind_Settings, OBD_Kind_Count> OBD_Kind{};

    // Yellow wire, forced closing, start-stop, calibration offset.
    int PG_Yellow_Wire = 0; // index into YW_Functions
    int PG_YW_Timer_1 = 20;
    int PG_YW_Timer_2 = 0;
    bool RPM_GI_Close_ON = true;
    bool PI_StartStopMode_ON = false;
    int Offset_Adjust_CLB = 0; // µs, signed

    // Dual injection system.
    bool DIS_Active_ON = false;
    int DIS_Scheme = 0;
    std::array<int, 8> DIS_PI{}; // DIS_PI_1 .. DIS_PI_8, 0..15
    std::array<int, 8> DIS_GI{}; // DIS_GI_1 .. DIS_GI_8, 0..15

    // Injector load switching, shift order, gas valve PWM, petrol enrichment.
    bool GPG_INJ_On = false;
    int GI_Ratio_12 = 0x21;
    int GI_Ratio_34 = 0x43;
    int GI_Ratio_56 = 0x65;
    int GI_Ratio_78 = 0x87;
    bool GV_PWM_ON = false;
    int GV_Period = 20;         // ms
    int GV_Speed = 50;          // percent
    int GV_Acceleration = 1000; // ms
    bool PI_Enrichment_ON = false;
    int PI_Enrichment_RPM = 1000;
    int PI_Enrichment_MS = 10;

    // Remote-control table: PWM values of the indicator panel outputs.
    std::array<std::uint8_t, RC_Level_Size> RC_Level{};

    // Firmware rules. Minor_Version_At_Least(nn): Version_Code in 4nn..499, 6nn..699 or
    // 8nn..899 (the hundreds are the 4, 6 and 8 cylinder families).
    bool Minor_Version_At_Least(int minor) const;
    // Program_Date not empty and not earlier than date ("yyyy.mm.dd").
    bool Program_Date_At_Least(const QString &date) const;

    // The feature levels of the rule table, from Version_Code and Program_Date.
    bool ruleHolds(FirmwareRule rule) const;
    // Version_Code is in one of the 4xx, 6xx or 8xx families.
    bool knownFamily() const;

    // Version_Code of a version text such as "4.20": major * 100 + minor, 0 when malformed.
    static int versionCodeOf(const QString &version);

    // Empties the car and owner texts Car_Model .. Car_Comments.
    void clearCarAndOwner();

    bool operator==(const Configuration_Class &) const = default;
};
