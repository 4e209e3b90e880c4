/*
 * Adds the setup buttons to two groups of the main window and opens the three setup windows on
 * demand. The RPM and detection buttons are checkable and mirror their window: pressing opens it,
 * releasing closes it, and the window's closed signal releases the button. Button states are
 * worked out again from the configuration record and the last ECU state whenever either changes.
 * The open methods also serve another owner than the main window, so they do not rely on a button
 * having been pressed.
 */
#include "SetupWindows.h"

#include "TForm_Inject_Detect.h"
#include "TForm_RPM.h"
#include "TForm_RPM_Scaler.h"
#include "config/ConfigGroups.h"
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "session/KestroSession.h"
#include "session/SetupChannel.h"
#include "settings/Language.h"
#include "settings/TextApplier.h"
#include "setup/InjectionDetection.h"
#include "setup/RpmDiagnostics.h"
#include "setup/RpmScaler.h"
#include "setup/StepByStep.h"
#include "shell/TForm_KestroGAS.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Only form and box layouts are handled; with another layout, or none, the widget is not placed.
void addTo(QWidget *group, QWidget *widget) {
    if (auto *form = qobject_cast<QFormLayout *>(group->layout()))
        form->addRow(widget);
    else if (auto *box = qobject_cast<QBoxLayout *>(group->layout()))
        box->addWidget(widget);
}

} // namespace

SetupWindows::SetupWindows(KestroSession &session, TForm_KestroGAS &window)
    : QObject(&window)
    , m_session(session)
    , m_window(window) {
    // The buttons come first, though the wiring also copes with missing ones, since each use
    // checks its pointer.
    addButtons();
    wireMainWindow();
}

// Defined here, where the three window classes are complete, because the unique_ptr members need
// that to delete them.
SetupWindows::~SetupWindows() = default;

QString SetupWindows::text(const char *key, const char *fallback) const {
    const QString t = m_session.language().text(QString::fromLatin1(key));
    // An empty text counts as missing, so a new button is not left without a caption.
    return t.isEmpty() ? QLatin1String(fallback) : t;
}

void SetupWindows::addButtons() {
    // The groups are looked up by object name. If one is not found, its buttons are not created
    // and their pointers stay null.
    QWidget *rpmGroup = m_window.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_RPM_Source"));
    QWidget *petrolGroup =
        m_window.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Petrol_Injection"));
    if (rpmGroup) {
        auto *row = new QWidget(rpmGroup);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        m_rpmButton = new QPushButton(text("Button_CFG_RPM_set", "Set"), row);
        m_rpmButton->setObjectName(QStringLiteral("Button_CFG_RPM_set"));
        m_rpmButton->setCheckable(true);
        m_scalerButton = new QPushButton(row);
        m_scalerButton->setObjectName(QStringLiteral("Button_CFG_RPM_Scaler"));
        line->addWidget(m_rpmButton);
        line->addWidget(m_scalerButton);
        line->addStretch();
        addTo(rpmGroup, row);
        // A release comes from the user or from the window's closed signal, so close() is called
        // only while the window is visible.
        connect(m_rpmButton, &QPushButton::toggled, this, [this](bool down) {
            if (down)
                openRpm(&m_window);
            else if (m_rpm && m_rpm->isVisible())
                m_rpm->close();
        });
        connect(m_scalerButton, &QPushButton::clicked, this, [this] { openScaler(&m_window); });
    }
    if (petrolGroup) {
        m_detectButton = new QPushButton(
            text("Button_Inject_Detect", "Detected petrol injection type"), petrolGroup);
        m_detectButton->setObjectName(QStringLiteral("Button_Inject_Detect"));
        m_detectButton->setCheckable(true);
        addTo(petrolGroup, m_detectButton);
        connect(m_detectButton, &QPushButton::toggled, this, [this](bool down) {
            if (down)
                openDetection(&m_window);
            else if (m_detection && m_detection->isVisible())
                m_detection->close();
        });
    }
    for (QPushButton *b : {m_rpmButton.data(), m_scalerButton.data(), m_detectButton.data()}) {
        if (b)
            b->setEnabled(false); // until an ECU is connected
    }
    // The signal reports later changes only, so the present record is applied once by the call
    // that follows.
    connect(&m_session.config().model(), &ConfigModel::changed, this,
            &SetupWindows::refreshButtons);
    refreshButtons();
}

// The scaler's caption follows the brown wire; the diagnostics serve the physical wire only.
void SetupWindows::refreshButtons() {
    const Configuration_Class &c = m_session.config().record();
    if (m_scalerButton) {
        const ConfigGroups::BrownWireTexts t = ConfigGroups::brownWireTexts(c);
        // The caption is set directly because a configuration change does not make TextApplier
        // run.
        m_scalerButton->setText(m_session.language().text(t.scalerCaptionKey));
        // A language change words it by the same key.
        m_scalerButton->setProperty(TextApplier::TextKeyProperty, t.scalerCaptionKey);
        // Only the key is stored here; TextApplier makes the tooltip from it when it next applies
        // the window.
        m_scalerButton->setProperty(TextApplier::HintKeyProperty, t.scalerHintKey);
    }
    // Both conditions must hold: with controls on, RPM_Brown_Wire 1 enables the button and any
    // other value disables it. The other two buttons keep their enabled state.
    if (m_rpmButton)
        m_rpmButton->setEnabled(m_controlsOn && c.RPM_Brown_Wire == 1);
}

void SetupWindows::wireMainWindow() {
    SetupChannel &setup = m_session.setup();
    // The state is remembered because a later configuration change calls refreshButtons without
    // it.
    connect(&m_window, &TForm_KestroGAS::ecuControlsEnabled, this, [this](bool on) {
        m_controlsOn = on;
        refreshButtons();
    });
    connect(&m_window, &TForm_KestroGAS::activated, &setup.detection(),
            &InjectionDetection::onMainWindowActivated);
    // The wizard keeps the main window disabled when the scaler it opened closes.
    connect(&setup.scaler(), &RpmScaler::mainWindowEnabled, &m_window, [this](bool enabled) {
        m_window.setEnabled(enabled && !m_session.setup().wizard().isOpen());
    });
    connect(&setup.diagnostics(), &RpmDiagnostics::sweepingChanged, this, [this](bool sweeping) {
        if (m_window.PageControl_KestroGAS)
            m_window.PageControl_KestroGAS->setEnabled(!sweeping);
    });
    // Only a detection opened from the Configuration tab releases the button; one opened by the
    // wizard did not press it.
    connect(&setup.detection(), &InjectionDetection::closed, this,
            [this](InjectionDetection::Owner owner) {
                if (owner == InjectionDetection::Owner::ConfigurationTab && m_detectButton)
                    m_detectButton->setChecked(false);
            });
}

void SetupWindows::openRpm(QWidget *owner) {
    const auto lookup = [this](const QString &key) { return m_session.language().text(key); };
    // Window and connection are made once and reused, so a second opening does not connect twice.
    if (!m_rpm) {
        m_rpm =
            std::make_unique<TForm_RPM>(m_session.setup().diagnostics(), m_session.config().model(),
                                        m_session.settings(), lookup, owner);
        // With another owner the button may be up already; setChecked(false) then changes nothing
        // and emits no toggled.
        connect(m_rpm.get(), &TForm_RPM::closed, this, [this] {
            if (m_rpmButton)
                m_rpmButton->setChecked(false);
        });
    }
    // The owner given at creation fits the first opening only; later calls may come from another
    // window.
    m_rpm->setOwner(owner);
    m_rpm->show();
    m_rpm->raise();
}

// The scaler button is a plain push button, so there is no closed signal to connect for releasing
// it.
void SetupWindows::openScaler(QWidget *owner) {
    const auto lookup = [this](const QString &key) { return m_session.language().text(key); };
    if (!m_scaler)
        m_scaler = std::make_unique<TForm_RPM_Scaler>(m_session.setup().scaler(), lookup, owner);
    m_scaler->setOwner(owner);
    m_scaler->show();
    m_scaler->raise();
}

void SetupWindows::openDetection(QWidget *owner) {
    const auto lookup = [this](const QString &key) { return m_session.language().text(key); };
    if (!m_detection)
        m_detection = std::make_unique<TForm_Inject_Detect>(m_session.setup().detection(), lookup);
    // The main window stands for the Configuration tab, any other owner for the wizard. The value
    // decides in the closed handler whether the button is released.
    const auto who = owner == &m_window ? InjectionDetection::Owner::ConfigurationTab
                                        : InjectionDetection::Owner::Wizard;
    m_detection->openFor(who, owner);
}
