/*
 * Answers questions about the connected firmware from the record's version code and program date,
 * and holds a few helpers for its texts. versionCodeOf() turns a version text into the number that
 * the family and minor version tests work on, and ruleHolds() combines these tests with the date
 * into one answer per feature level. An unknown version, code 0, fails every rule.
 */
#include "config/Configuration_Class.h"

#include <tuple>

const std::array<const char *, Configuration_Class::OBD_Kind_Count> &
Configuration_Class::OBD_Kind_Names() {
    static const std::array<const char *, OBD_Kind_Count> names{
        "Injectors",  "Pump",        "Solenoid",     "Press_Sensor", "Press_Low",
        "Press_High", "Voltage_Low", "Voltage_High", "RPM",          "Temp_Sensor"};
    return names;
}

bool Configuration_Class::Minor_Version_At_Least(int minor) const {
    for (int family : {400, 600, 800}) {
        // The upper bound keeps families apart: for minor 22 the code 450 passes, while 522 lies
        // between 499 and 622 and fails.
        if (Version_Code >= family + minor && Version_Code <= family + 99)
            return true;
    }
    return false;
}

namespace {
// Year, month, day of a "yyyy.mm.dd" text taken as numbers (characters 1-4, 6-7, 9-10).
std::tuple<int, int, int> dateParts(const QString &date) {
    // Positions are fixed, so months and days need their leading zero. A part that is not a number
    // becomes 0 and counts as early.
    return {date.mid(0, 4).toInt(), date.mid(5, 2).toInt(), date.mid(8, 2).toInt()};
}
} // namespace

bool Configuration_Class::Program_Date_At_Least(const QString &date) const {
    if (Program_Date.isEmpty())
        return false;
    // Tuples compare year first, then month, then day.
    return dateParts(Program_Date) >= dateParts(date);
}

bool Configuration_Class::knownFamily() const {
    const int family = Version_Code / 100;
    return Version_Code > 0 && (family == 4 || family == 6 || family == 8);
}

bool Configuration_Class::ruleHolds(FirmwareRule rule) const {
    switch (rule) {
    case FirmwareRule::Rule_15:
        return Minor_Version_At_Least(15);
    case FirmwareRule::Rule_16:
        return Minor_Version_At_Least(16);
    case FirmwareRule::Rule_17:
        return Minor_Version_At_Least(17);
    case FirmwareRule::Rule_19:
        return Minor_Version_At_Least(19);
    case FirmwareRule::Rule_20:
        return Minor_Version_At_Least(20);
    case FirmwareRule::Rule_22:
        // Minor version 19 also qualifies when its program date is late enough: 419 dated
        // 2016.08.09 holds, 419 dated 2016.08.08 does not, and neither does 420 with any date.
        return Minor_Version_At_Least(22) ||
               ((Version_Code == 419 || Version_Code == 619 || Version_Code == 819) &&
                Program_Date_At_Least(QStringLiteral("2016.08.09")));
    case FirmwareRule::Rule_23:
        return Minor_Version_At_Least(23);
    case FirmwareRule::Rule_26:
        return Minor_Version_At_Least(26);
    case FirmwareRule::Rule_27:
        return Minor_Version_At_Least(27);
    case FirmwareRule::Rule_28:
        return Minor_Version_At_Least(28);
    case FirmwareRule::Rule_29:
        return Minor_Version_At_Least(29);
    case FirmwareRule::Rule_30:
        return Minor_Version_At_Least(30);
    case FirmwareRule::Rule_30_Dated:
        return Minor_Version_At_Least(30) && Program_Date_At_Least(QStringLiteral("2021.08.27"));
    }
    // Reached only by a value that is none of the listed rules.
    return false;
}

int Configuration_Class::versionCodeOf(const QString &version) {
    // "M.mm": one major digit, a point, two minor digits.
    const QString text = version.trimmed();
    // "4.20" gives 420, while "4.2" is too short and gives 0.
    if (text.size() != 4 || text.at(1) != QLatin1Char('.'))
        return 0;
    bool majorOk = false;
    bool minorOk = false;
    const int major = text.left(1).toInt(&majorOk);
    const int minor = text.mid(2, 2).toInt(&minorOk);
    // The sign test is needed because "4.-5" has the right length and its minor part converts to
    // -5.
    if (!majorOk || !minorOk || minor < 0)
        return 0;
    return major * 100 + minor;
}

void Configuration_Class::clearCarAndOwner() {
    // Car_Num is left out, so the transfer can clear these texts right after storing a new number.
    for (QString *text : {&Car_Model, &Car_Engine, &Car_Jet, &Date_Save, &Date_Mounting, &User_Name,
                          &User_Phone, &User_Address, &Car_Comments})
        text->clear();
}
