#pragma once

#include "settings/FontStyle.h"

#include <QObject>
#include <QString>

class Settings_Class;

// The font window's rules: the program font, the graphic text and data sizes, the indicator
// windows' frame offset and the tools bar. Every change goes into the settings (whose
// followers re-apply the fonts) and the font keys are written to the settings file at once.
class FontChoices : public QObject {
    Q_OBJECT
public:
    struct ProgramFont {
        QString name;
        int charSet = 1;
        int size = 10;
        FontStyle style;
        QString colour;
        bool operator==(const ProgramFont &) const = default;
    };

    // What the window shows besides the font.
    struct Values {
        bool toolsBar = false;
        int textSize = 0;
        int dataSize = 0;
        int indicatorOffset = 0;
    };

    explicit FontChoices(Settings_Class &settings, QObject *parent = nullptr);

    const Settings_Class &settings() const { return m_settings; }
    ProgramFont programFont() const;
    Values values() const;

    // The font dialog was confirmed.
    void takeFont(const ProgramFont &font);
    // "-" / "+" of the three rows; the offset stays within 0..20.
    void stepTextSize(int delta);
    void stepDataSize(int delta);
    void stepIndicatorOffset(int delta);
    void setToolsBar(bool on);
    // Button_FONT_Default: everything but the character set back to its start value.
    void restoreDefaults();

signals:
    // The font keys could not be written; the choice still holds for this run.
    void writeFailed(const QString &error);

private:
    void writeKeys();

    Settings_Class &m_settings;
};
