#pragma once

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class KestroSession;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class StatusPanel;
class TabPage;

// The main window: the tab control with its eight sheets inside Panel_KestroGAS, the status
// panels and force-gas buttons around it, the shared timers, the hot keys, rescaling and the
// shutdown. Each tab's controls live in the tab's own class.
class TForm_KestroGAS : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize DesignSize{780, 520};
    static constexpr int PageCount = 8;
    static constexpr int LogoOffsetNormal = 2;
    static constexpr int EditionIconSize = 64;
    // Rescaling checks the size this often after a size change, and gives up after this many
    // checks without a change.
    static constexpr int ResizeCheckMs = 10;
    static constexpr int ResizeIdleChecks = 50;

    // Timer intervals at creation, in ms.
    static constexpr int ErrorMs = 2000;
    static constexpr int AcbViewMs = 2000;
    static constexpr int KnikPointMs = 200;
    static constexpr int LedAutomatMs = 500;
    static constexpr int OscRecordMs = 2000;

    explicit TForm_KestroGAS(KestroSession &session, QWidget *parent = nullptr);
    ~TForm_KestroGAS() override;

    KestroSession &session() const { return session_; }

    // Branding, then the port choice (startUpStep()). Called once all windows exist.
    void startUp();
    // Placement from the settings: maximised, or normal at Position_Left / Position_Top, on
    // the page Page_Number.
    void showFromSettings();

    // Enables or disables every control that needs a connected ECU; controls that do not
    // exist are skipped.
    void EnableEcuControls(bool enabled);
    // Tells whether the connected firmware has a feature level (27, 28).
    void setFeatureLevelCheck(std::function<bool(int)> check) { featureLevel_ = std::move(check); }

    void selectPage(int page);
    int currentPage() const;
    TabPage *page(int index) const { return pages_.at(static_cast<size_t>(index)); }

    bool windowActivated() const { return windowActivated_; }
    bool wasShown() const { return shown_; }
    // The panel's scale against its design size (1 when not maximised).
    double scaleFactor() const { return scale_; }
    QSize panelSize() const;

    // Stops the timers, has the port closed, saves the settings, puts a new loader in place.
    // Runs once; closing the window calls it.
    void runShutdown();
    // Asked before the window closes (title bar, F10); false keeps it open for now.
    void setCloseCheck(std::function<bool()> mayClose) { closeCheck_ = std::move(mayClose); }
    // A close from outside (a signal, a newer copy): closes without asking.
    void closeWithoutQuestion();

    // --- Controls other parts fill and connect to ---
    QFrame *Panel_KestroGAS = nullptr;
    QTabWidget *PageControl_KestroGAS = nullptr;
    StatusPanel *Panel_PortStatus = nullptr;
    StatusPanel *Panel_ConnectStatus = nullptr;
    StatusPanel *Panel_ErrorStatus = nullptr;
    StatusPanel *Panel_WorkMode = nullptr;
    StatusPanel *Panel_ProtokolStatus = nullptr;
    StatusPanel *Panel_ConnectStatus_PerCent = nullptr;
    StatusPanel *Panel_Link_Quality = nullptr;
    QFrame *Panel_LOGO = nullptr;
    QLabel *Image_LOGO = nullptr;
    std::array<QPushButton *, 8> Button_Gas_Fors{};
    QPushButton *Button_Gas_Fors_All = nullptr;
    QPushButton *Button_WorkMode = nullptr;
    QPushButton *Button_Step_by_Step = nullptr;
    QPushButton *Button_Select_ComPort = nullptr;

    // --- Timers of the window's own displays (the link, the live data watches and
    // "transmit now" keep theirs in the session) ---
    QTimer Timer_Error;
    QTimer Timer_ACB_View;
    QTimer Timer_KnikPoint;
    QTimer Timer_Resize;
    QTimer Timer_Led_Automat;
    QTimer Timer_OSC_Record;

    // Form_Style: stay on top, or a normal window (also while the loader is open).
    void applyFormStyle(bool stayOnTop);

    // The program font of the main frame, at its design size (rescaling scales it).
    void setProgramFont(const QFont &font);
    // Shell "open" of a document (help files, diagrams); tests put their own in.
    using DocumentOpener = std::function<void(const QString &path)>;
    void setDocumentOpener(DocumentOpener opener) { opener_ = std::move(opener); }
    void openDocument(const QString &path) const;
    // The help file of the page shown.
    void openHelp();

signals:
    // The page shown changed (also when a hot key selects the page already shown).
    void tabChanged(int page);
    void ecuControlsEnabled(bool enabled);
    // Start-up: choose and open the port, or start the port search.
    void startUpStep();
    // First showing: the access-password check may run now.
    void firstShown();
    void activated();
    // Rescaled: lay out the injector panels and grids again.
    void rescaled(double factor);
    // Shutdown after the timers stopped and before the settings are written: close the port.
    void shuttingDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void createTimers();
    void createPages();
    void createStatusRow();
    void createLogo();
    void applyCaptions();
    void applyBranding();
    void placeLogo();
    void onTabChanged(int page);
    void onResizeTick();
    void rescale();
    void storeWindowState();
    bool handleKeyPress(QKeyEvent *event);
    bool hotKeysBlocked() const;
    void applyScaledFont();

    KestroSession &session_;
    std::function<bool()> closeCheck_;
    bool closeUnasked_ = false;
    std::array<TabPage *, PageCount> pages_{};
    std::function<bool(int)> featureLevel_;
    QSize lastSize_;
    int resizeIdleChecks_ = 0;
    double scale_ = 1.0;
    QFont designFont_;
    DocumentOpener opener_;
    bool windowActivated_ = false;
    bool shown_ = false;
    bool shutDown_ = false;
};
