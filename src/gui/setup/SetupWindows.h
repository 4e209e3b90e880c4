#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class KestroSession;
class QPushButton;
class QWidget;
class TForm_Inject_Detect;
class TForm_KestroGAS;
class TForm_RPM;
class TForm_RPM_Scaler;

// The Configuration tab's buttons of the RPM signal setup and the injection-type detection,
// and their three windows: created when first opened, over the session's core objects. The
// main window disables itself while the scaler window is open, its tabs while a sweep runs,
// and reads the configuration on its next activation after a detection.
class SetupWindows : public QObject {
    Q_OBJECT
public:
    SetupWindows(KestroSession &session, TForm_KestroGAS &window);
    ~SetupWindows() override;

    // The windows, once opened (for tests and pictures).
    TForm_RPM *rpmWindow() const { return m_rpm.get(); }
    TForm_RPM_Scaler *scalerWindow() const { return m_scaler.get(); }
    TForm_Inject_Detect *detectionWindow() const { return m_detection.get(); }

    // The windows open with this owner (the installation wizard opens them over itself).
    void openRpm(QWidget *owner);
    void openScaler(QWidget *owner);
    void openDetection(QWidget *owner);

private:
    void addButtons();
    void wireMainWindow();
    void refreshButtons();
    QString text(const char *key, const char *fallback) const;

    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    QPointer<QPushButton> m_rpmButton;
    QPointer<QPushButton> m_scalerButton;
    QPointer<QPushButton> m_detectButton;
    std::unique_ptr<TForm_RPM> m_rpm;
    std::unique_ptr<TForm_RPM_Scaler> m_scaler;
    std::unique_ptr<TForm_Inject_Detect> m_detection;
    bool m_controlsOn = false; // EnableEcuControls' last word
};
