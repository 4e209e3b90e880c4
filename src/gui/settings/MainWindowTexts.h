#pragma once

#include <QObject>

#include <memory>

class KestroSession;
class LanguageSelector;
class Settings_Class;
class TForm_MSG;
class TextApplier;
class QWidget;

// Texts of the main window: applies them, adds the language controls to the Settings tab,
// follows language, English-menu and hint choices live, and creates the message window.
class MainWindowTexts : public QObject {
    Q_OBJECT
public:
    MainWindowTexts(KestroSession &session, Settings_Class &settings, QWidget *mainWindow);
    ~MainWindowTexts() override;

    TextApplier &applier() { return *m_applier; }
    TForm_MSG &messageWindow() { return *m_messageWindow; }

private:
    static QWidget *ensureLanguageGroup(QWidget *settingsPage);

    TextApplier *m_applier = nullptr;
    LanguageSelector *m_selector = nullptr;
    std::unique_ptr<TForm_MSG> m_messageWindow;
};
