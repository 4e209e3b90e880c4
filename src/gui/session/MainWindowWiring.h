#pragma once

#include <QObject>
#include <memory>

class KestroSession;
class AveragingGroup;
class SimulatorPortSource;
class TForm_KestroGAS;
class MainWindowTexts;
class TForm_Loader;
class TForm_Port;
class TForm_Font;
class PortSetupDialog;
class MainCaption;
class FontApplier;
class TForm_DTB;

// Connects the main window to the session's ECU channel, dashboard and texts: the ports
// (real devices and the simulated ECU), the status panels, the General tab and the start-up
// step. Created once, after the window and before its start-up step.
class MainWindowWiring : public QObject {
    Q_OBJECT
public:
    MainWindowWiring(KestroSession &session, TForm_KestroGAS &window);
    ~MainWindowWiring() override;

private:
    void wirePorts();
    void wireConnection();
    void wireDashboard();
    void bindAveraging(AveragingGroup &group);
    void wireConfiguration();
    void wireLifeCycle();
    void wireLoader();
    void wirePassword();
    void wireAutoCalibration();
    void wireFonts();
    void wirePortSetup();
    void wireClients();

    KestroSession &m_session;
    TForm_KestroGAS &m_window;
    std::unique_ptr<SimulatorPortSource> m_simulator;
    std::unique_ptr<TForm_Port> m_portWindow;
    // Top-level, not a child: it stays usable while the main window is disabled.
    std::unique_ptr<TForm_Loader> m_loaderWindow;
    // The clients window: top-level, created at start and hidden.
    std::unique_ptr<TForm_DTB> m_clientsWindow;
    MainWindowTexts *m_texts = nullptr;
    MainCaption *m_caption = nullptr;
    FontApplier *m_fonts = nullptr;
    TForm_Font *m_fontWindow = nullptr;
    PortSetupDialog *m_portSetup = nullptr;
};
