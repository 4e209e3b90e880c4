#include "AboutTexts.h"

#include "Branding.h"
#include "Settings_Class.h"

#include <QDir>

AboutTexts::AboutTexts(const Settings_Class &settings, bool english, Lookup text)
    : m_settings(settings)
    , m_english(english)
    , m_text(std::move(text)) {}

QString AboutTexts::supportText() const {
    QString text =
        localised(QStringLiteral("Label_About_Technic"), QStringLiteral("_Tech_Text_Data"),
                  m_settings.Tech_Text_Data, QLatin1String(Branding::EditionTechText));
    if (!m_settings.Tech_Mail_Data.isEmpty())
        text += QStringLiteral(" : ") + m_settings.Tech_Mail_Data;
    return text;
}

QString AboutTexts::firmText() const {
    return localised(QStringLiteral("Label_About_Firm"), QStringLiteral("_Firm_Text_DATA"),
                     m_settings.Firm_Text_Data, QLatin1String(Branding::EditionFirmText));
}

// In another language a translation wins: the language's own sentence, or the one the
// language file keeps for this program's name. The edition's English sentence is never shown
// as a translation's stand-in unless the language has none at all.
QString AboutTexts::localised(const QString &ownKey, const QString &brandKeySuffix,
                              const QString &settingText, const QString &editionText) const {
    if (m_english)
        return settingText;
    QString text = m_text(ownKey);
    if (!m_settings.isBuiltInEdition())
        text = m_text(m_settings.programName() + brandKeySuffix);
    if (!text.isEmpty())
        return text;
    if (settingText != editionText)
        return settingText;
    text = m_text(ownKey);
    return text.isEmpty() ? settingText : text;
}

QString AboutTexts::hotKeyLine(QChar key, const QString &text, const QString &modelName) {
    return QStringLiteral("\"") + key + QStringLiteral("\" - ") + text + QStringLiteral("  \"") +
           modelName + u'"';
}

QStringList AboutTexts::diagramCandidates(const QString &folder, const QString &modelName,
                                          const QString &language) {
    // The model comes from the ECU: a name that could step out of the folder names no picture.
    if (modelName.isEmpty() || modelName.contains(u'/') || modelName.contains(u'\\') ||
        modelName.contains(QStringLiteral("..")))
        return {};
    const QDir dir(folder);
    return {dir.filePath(modelName + u'_' + language.left(3) + QStringLiteral(".jpg")),
            dir.filePath(modelName + QStringLiteral("_Eng.jpg"))};
}
