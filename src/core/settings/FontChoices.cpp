/*
 * Reads and changes the font fields of a settings object that it refers to but does not copy. Each
 * change is made in memory first and then passed to writeKeys, so a failed write keeps the new
 * value and is reported through writeFailed. The single values go through Settings_Class::set,
 * while takeFont and restoreDefaults assign several fields directly and emit changed themselves.
 */
#include "FontChoices.h"

#include "FontColour.h"
#include "Settings_Class.h"

#include <algorithm>

// The settings are held by reference and must outlive this object.
FontChoices::FontChoices(Settings_Class &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {}

FontChoices::ProgramFont FontChoices::programFont() const {
    const Settings_Class &s = m_settings;
    return {s.Language_FontName, s.Language_FontChar, s.Font_Size, s.Font_Style, s.Font_Color};
}

FontChoices::Values FontChoices::values() const {
    const Settings_Class &s = m_settings;
    return {s.Tools_Bar, s.Graph_Text_Size, s.Graph_Data_Size, s.ICO_Disp_OffSet};
}

void FontChoices::takeFont(const ProgramFont &font) {
    Settings_Class &s = m_settings;
    s.Language_FontName = font.name;
    s.Language_FontChar = font.charSet;
    // Qt accepts only point sizes above zero, so a smaller one becomes 1.
    s.Font_Size = std::max(1, font.size);
    s.Font_Style = font.style;
    s.Font_Color = font.colour;
    // Emitted once, after the whole font is in place, so no follower sees a half-changed one.
    emit s.changed();
    writeKeys();
}

void FontChoices::stepTextSize(int delta) {
    // At the end of the range a further step gives the same value again, and the keys are still
    // written.
    m_settings.set(&Settings_Class::Graph_Text_Size,
                   std::clamp(m_settings.Graph_Text_Size + delta, Settings_Class::GraphSizeMin,
                              Settings_Class::GraphSizeMax));
    writeKeys();
}

void FontChoices::stepDataSize(int delta) {
    m_settings.set(&Settings_Class::Graph_Data_Size,
                   std::clamp(m_settings.Graph_Data_Size + delta, Settings_Class::GraphSizeMin,
                              Settings_Class::GraphSizeMax));
    writeKeys();
}

void FontChoices::stepIndicatorOffset(int delta) {
    m_settings.set(&Settings_Class::ICO_Disp_OffSet,
                   std::clamp(m_settings.ICO_Disp_OffSet + delta, Settings_Class::IcoOffsetMin,
                              Settings_Class::IcoOffsetMax));
    writeKeys();
}

void FontChoices::setToolsBar(bool on) {
    m_settings.set(&Settings_Class::Tools_Bar, on);
    writeKeys();
}

void FontChoices::restoreDefaults() {
    Settings_Class &s = m_settings;
    s.Language_FontName = QStringLiteral("Tahoma");
    s.Tools_Bar = false;
    s.Font_Size = 10;
    // A default FontStyle has bold set, so the restored font is bold.
    s.Font_Style = FontStyle();
    s.Font_Color = FontColour::Default;
    s.Graph_Text_Size = 0;
    s.Graph_Data_Size = 0;
    s.ICO_Disp_OffSet = 4;
    emit s.changed();
    writeKeys();
}

void FontChoices::writeKeys() {
    if (!m_settings.write(Settings_Class::FontKeys))
        emit writeFailed(m_settings.errorString());
}
