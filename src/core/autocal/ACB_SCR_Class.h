#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The catalogue of auto-calibration scripts. Each entry holds, per cylinder count, the Inject ON
// script and six step rows of timing; the one built-in entry is "Default".
class ACB_SCR_Class {
public:
    static constexpr int Steps = 6;

    struct StepRow {
        int pauseS = 0;
        int stabilS = 0;
        int comparUs = 0;
        bool operator==(const StepRow &) const = default;
    };
    using StepRows = std::array<StepRow, Steps>;

    struct Entry {
        QString name;
        QString script(int cylinders) const;
        StepRows rows(int cylinders) const;
    };

    // The type name of the installer's own script.
    static QString another() { return QStringLiteral("ANOTHER"); }
    static QString defaultName() { return QStringLiteral("Default"); }

    static const ACB_SCR_Class &builtIn();

    QStringList names() const;
    // Null for an unknown name.
    const Entry *find(const QString &name) const;

private:
    ACB_SCR_Class();
    std::array<Entry, 1> m_entries;
};
