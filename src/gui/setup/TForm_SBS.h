#pragma once

#include <QPointer>
#include <QWidget>

#include <array>

class ConfigEditorBinder;
class KestroSession;
class QGroupBox;
class QLabel;
class QPushButton;
class SetupWindows;
class StepByStep;
class StepByStepClientFields;

// The installation wizard's window: eight pages over the wizard's core object, one shown at a
// time. Its fields are mirrors of the Configuration tab's: the editors are bound to the record
// through a mirror binder, the car and owner texts through the client fields. The keyboard
// works the pages without a mouse.
class TForm_SBS : public QWidget {
    Q_OBJECT
public:
    TForm_SBS(KestroSession &session, SetupWindows &setupWindows, QWidget *centreOn);
    ~TForm_SBS() override;

    QGroupBox *pageBox(int page) const { return m_pages.at(size_t(page - 1)); }
    ConfigEditorBinder &editors() const { return *m_binder; }

    // The texts of the current language, after a language change too.
    void applyTexts();

signals:
    // "Run autocalibration".
    void runRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *addPage(int page, const char *name);
    void buildConnectPage();
    void buildCarPages();
    void buildConfigPage();
    void buildRpmPage();
    void buildPetrolPage();
    void buildInjectorPage();
    void buildAcbPage();
    void buildButtons();
    void watchKeys();
    void refresh();
    void refreshConnectPage();
    void refreshAcbLabel();
    void showRpm();
    void showFileList();
    bool handleKey(QWidget *focused, int key);
    QString text(const char *key) const;

    KestroSession &m_session;
    StepByStep &m_wizard;
    SetupWindows &m_setupWindows;
    QPointer<QWidget> m_centreOn;
    std::array<QGroupBox *, 8> m_pages{};
    QLabel *m_connectStatus = nullptr;
    QLabel *m_engineStatus = nullptr;
    QLabel *m_rpmCurrent = nullptr;
    QLabel *m_aboutTechnic = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_detect = nullptr;
    ConfigEditorBinder *m_binder = nullptr;
    StepByStepClientFields *m_client = nullptr;
    bool m_waitingForLoad = false; // a file chosen on page 4 is being read
};
