#pragma once

#include "config/FirmwareRule.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <variant>

class Configuration_Class;
class QLocale;

// One field of Configuration_Class as data: its .cfg key, type, the parameter that carries
// it to the ECU, the editor's range and the factory value. The file format, the transfer and
// the editors all work from this one description.
class ConfigField {
public:
    enum class Type { Text, Bool, Int };

    // Where the key sits in a .cfg file, in the order the file writes the groups (the
    // remote-control table goes between DualInjection and ShiftOrder; the correction tables
    // between ShiftOrder and PrimingDryStart; the map between PrimingDryStart and
    // ErrorRecords). Memory fields have no key and never reach a file.
    enum class Group {
        Identification,
        Configuration,
        CarOwner,
        Extended,
        DualInjection,
        ShiftOrder,
        PrimingDryStart,
        ErrorRecords,
        Memory,
    };

    // Factory value rule of Set_Defaults.
    enum class Factory {
        Keep,          // left as it is
        Always,        // set to factoryValue
        Before20,      // set only while feature level .20 does not hold
        FromCatalogue, // set by choosing the factory catalogue entry
    };

    // How an editor shows the value (x is the field's integer value).
    enum class Format {
        Plain,       // x
        Tenths,      // x / 10, one decimal
        Bar,         // x in 0.01 bar: (x div 10) / 10, one decimal
        Volts,       // x in 0.01 V: (x div 10) / 10, one decimal, always a point
        Ms2,         // x in µs: (x div 10) / 100, two decimals
        LevelVolts,  // a 10-bit count of 5 V: x * 5 / 1023, two decimals
        ShortTenths, // x / 10 in the shortest decimal form
        ShortHundredths,
        ShortThousandths,
        Coefficient,         // x / 1000, three decimals
        NegativeCoefficient, // -x / 1000, three decimals
        Frequency,           // a period in 1/16 us shown as 16000 / x kHz, two decimals; 0: "0"
    };

    static constexpr int NoParam = 0;
    static constexpr int IdentParam = -1; // filled by the identification, never sent

    using Ref = std::variant<bool *, int *, QString *>;
    using Accessor = std::function<Ref(Configuration_Class &)>;

    QString key; // .cfg key; for Memory fields the field's name
    Type type = Type::Int;
    Group group = Group::Configuration;
    int param = NoParam; // parameter code whose change list carries an edit of this field
    int min = 0;         // editor range (Int only); min > max means no range
    int max = -1;
    int step = 1;
    int bits = 32; // storage width: 8 for byte fields, 16 for uint16 fields
    Factory factory = Factory::Keep;
    QVariant factoryValue;
    bool catalogue = false; // a text chosen from a catalogue
    Accessor access;

    // What an edit of the field does: the code it hands to the send (NoParam: none), whether
    // it is sent whatever the Transmit_Now setting, and the feature level its editor needs.
    int sends = NoParam;
    bool sendsAlways = false;
    std::optional<FirmwareRule> enabledBy;
    Format format = Format::Plain;

    bool hasKey() const { return group != Group::Memory; }
    bool hasRange() const { return min <= max; }
    bool isEditable() const { return param != IdentParam; }
    // The value as its editor shows it; locale gives the decimal separator (Volts: a point).
    QString display(int x, const QLocale &locale) const;
    QVariant value(const Configuration_Class &config) const;
    // Stores value converted to the field's type; false (and nothing changed) when it does
    // not convert.
    bool setValue(Configuration_Class &config, const QVariant &value) const;
};
