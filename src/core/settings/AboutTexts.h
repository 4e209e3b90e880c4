#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Settings_Class;

// The About tab's texts that depend on the language and the edition: the support and firm
// texts, the transmit and receive hot-key lines, and where the installation diagram is looked
// for.
class AboutTexts {
public:
    using Lookup = std::function<QString(const QString &key)>;

    // english: the language is English; text: the chosen language's text of a key (English when
    // the language has none).
    AboutTexts(const Settings_Class &settings, bool english, Lookup text);

    // Label_About_Technic: the support sentence, and " : " and Tech_Mail_Data when there is one.
    QString supportText() const;
    // Label_About_Text: the firm's sentence.
    QString firmText() const;

    // "\"T\" - " + text + two blanks + the model in double quotes.
    static QString hotKeyLine(QChar key, const QString &text, const QString &modelName);
    // The diagram pictures to try, in order: model_Lan.jpg, then model_Eng.jpg (Lan: the first
    // three letters of the language). None for a model name that is no plain file name.
    static QStringList diagramCandidates(const QString &folder, const QString &modelName,
                                         const QString &language);

private:
    QString localised(const QString &ownKey, const QString &brandKeySuffix,
                      const QString &settingText, const QString &editionText) const;

    const Settings_Class &m_settings;
    bool m_english;
    Lookup m_text;
};
