#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// What the simulated ECU says about itself in its identification reply.
struct EcuIdentity {
    // Payload bytes of the live data reply the simulator fills (frame offsets 2 .. 80).
    static constexpr int LiveDataLength = 79;
    // Identification payload with and without the second block length byte.
    static constexpr int LongIdentLength = 69;
    static constexpr int ShortIdentLength = 68;

    std::uint8_t generation = 3;
    QString deviceName = QStringLiteral("MirelantLG4");
    QString firmwareDate = QStringLiteral("2022.03.14");
    QString firmwareVersion = QStringLiteral("4.30");
    quint32 gasMinutes = 61 * 60 + 12;
    quint32 petrolMinutes = 230 * 60 + 5;
    std::uint8_t accidentCounter = 0;
    // V1 .. V12: the correction table axes.
    std::array<quint16, 12> axes{39, 500, 125, 19, 0, 1000, 23, 300, 50, 600, 100, 11};
    // Program version the ECU asks for, times 100 (0 = none).
    quint16 requiredVersion = 0;
    // Identification payload length; 0 picks the long form with feature level .20, else the
    // short one.
    int identLengthOverride = 0;

    // Presets: "MirelantLG4" + version "4.30", "MirelantLG6" + "6.05", "MirelantLG8" + "8.99";
    // any other model number gives an unknown device name.
    static EcuIdentity forModel(int cylinders);

    int versionCode() const;
    bool hasFeatureLevel(int level) const;
    int cylinders() const;
    int identLength() const;

    // Payload of the identification reply (frame offsets 2 .. identLength() + 1).
    QByteArray payload(int paramBlockLength, int block2Length) const;
};
