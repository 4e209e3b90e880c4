#pragma once

#include "link/CorrectionAxes.h"

#include <QByteArray>
#include <QString>

// The settings texts shown for the three known ECU models (Name_Block_PIC_1 ... 3).
struct ModelNames {
    QString fourCylinders = QStringLiteral("Zoni 4");
    QString sixCylinders = QStringLiteral("Zoni 6");
    QString eightCylinders = QStringLiteral("Zoni 8");
};

// What the ECU told us about itself in its identification reply (command 48), with every
// value derived from it. decode() updates the record in place: fields the reply does not
// carry keep their previous values.
class Identification {
public:
    static constexpr int MinimumLength = 69; // frame up to V12 plus checksum
    static constexpr int RefusedGeneration = 16;
    static constexpr int DefaultMaxCylinders = 8;
    static inline const QString ThisProgramVersion = QStringLiteral("2.30");
    static inline const QString UnknownModel = QStringLiteral("Unknow");

    // Decodes a validated reply frame. Frames shorter than MinimumLength are refused
    // (returns false, record unchanged).
    bool decode(const QByteArray &frame, const ModelNames &names);

    // Major x 100 + minor of a version text such as "4.20"; 0 when the text is not a version.
    static int versionCodeOf(const QString &version);
    // Feature level .NN: the version code lies in 4NN..499, 6NN..699 or 8NN..899.
    static bool featureLevel(int versionCode, int level);
    static QString modelNameOf(const QString &deviceName, const ModelNames &names);
    static int maxCylindersOf(int versionCode);
    // 302 -> "3.02"; 0 -> "".
    static QString requiredVersionTextOf(int requiredVersion);

    bool hasFeatureLevel(int level) const { return featureLevel(m_versionCode, level); }
    // The ECU needs a newer program than this one.
    bool refused() const { return m_generation >= RefusedGeneration; }
    // The refusal text: errorVersion, and when the ECU names a version other than ours,
    // that version and errorVersionNew.
    QString refusalMessage(const QString &errorVersion, const QString &errorVersionNew) const;

    int generation() const { return m_generation; }
    QString deviceName() const { return m_deviceName; }
    // Program_Name: the model name once decoded.
    QString programName() const { return m_modelName; }
    QString modelName() const { return m_modelName; }
    QString quotedModelName() const { return QLatin1Char('"') + m_modelName + QLatin1Char('"'); }
    QString programDate() const { return m_programDate; }
    QString programVersion() const { return m_programVersion; }
    int versionCode() const { return m_versionCode; }
    int workGas() const { return m_workGas; }
    int workPetrol() const { return m_workPetrol; }
    int liveDataLength() const { return m_liveDataLength; }
    int paramBlockLength() const { return m_paramBlockLength; }
    int secondParamBlockLength() const { return m_secondParamBlockLength; }
    int accidentCounter() const { return m_accidentCounter; }
    const CorrectionAxes &correctionAxes() const { return m_axes; }
    int mapOffset() const { return m_axes.value(2); }
    int requiredVersion() const { return m_requiredVersion; }
    QString requiredVersionText() const { return requiredVersionTextOf(m_requiredVersion); }
    int maxCylinders() const { return m_maxCylinders; }
    bool showAboutProgram() const { return m_showAboutProgram; }
    bool showAboutWork() const { return m_workGas != 0 || m_workPetrol != 0; }

private:
    void decodeTexts(const QByteArray &frame, const ModelNames &names);
    void decodeOptionalFields(const QByteArray &frame);

    int m_generation = 0;
    QString m_deviceName;
    QString m_modelName;
    QString m_programDate;
    QString m_programVersion;
    int m_versionCode = 0;
    int m_workGas = 0;
    int m_workPetrol = 0;
    int m_liveDataLength = 0;
    int m_paramBlockLength = 0;
    int m_secondParamBlockLength = 0;
    int m_accidentCounter = 0;
    CorrectionAxes m_axes;
    int m_requiredVersion = 0;
    int m_maxCylinders = DefaultMaxCylinders;
    bool m_showAboutProgram = false;
};
