/*
 * Mirrors the RpmScaler state in three coloured value panels, a comment line and one Start/Stop
 * button. Clicks go to the scaler, and its changed signal comes back to refresh(), which rewrites
 * the widgets from the scaler and the configuration record. Showing or activating the window
 * activates the scaler as well. A close is refused while a search runs with Start down, so the
 * search has to be stopped first.
 */
#include "TForm_RPM_Scaler.h"

#include "PanelPalette.h"
#include "SpokeWheel.h"
#include "config/ConfigModel.h"
#include "setup/RpmScaler.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The owner is not the parent: it serves only for centring, and the window is a top-level one that
// the owner does not delete.
TForm_RPM_Scaler::TForm_RPM_Scaler(RpmScaler &scaler, SetupText text, QWidget *owner)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_scaler(scaler)
    , m_text(std::move(text))
    , m_owner(owner) {
    setObjectName(QStringLiteral("Form_RPM_Scaler"));
    TabOrder::follow(this);
    auto *layout = new QVBoxLayout(this);
    auto *values = new QHBoxLayout;
    layout->addLayout(values);
    m_rpm = valuePanel("Panel_RPM_RPM", "Label_RPM_RPM", "R.P.M.", "Label_RPM_RPM_Data");
    m_divider =
        valuePanel("Panel_RPM_Scaler", "Label_RPM_Scaler", "Prescaler", "Label_RPM_Scaler_Data");
    m_sensitiv = valuePanel("Panel_RPM_Sensitiv", "Label_RPM_Sensitiv", "Threshold",
                            "Label_RPM_Sensitiv_Data");
    // valuePanel() returns the inner data label, so the frame around it is reached through
    // parentWidget(), here for the layout and in refresh() for the colour and the enabled state.
    for (QLabel *value : {m_rpm, m_divider, m_sensitiv})
        values->addWidget(value->parentWidget());

    auto *comments = new QFrame(this);
    comments->setObjectName(QStringLiteral("Panel_RPM_Comments"));
    comments->setFrameShape(QFrame::Panel);
    auto *commentLayout = new QHBoxLayout(comments);
    m_comment = new QLabel(comments);
    m_comment->setObjectName(QStringLiteral("Label_RPM_Comments"));
    m_comment->setWordWrap(true);
    m_comment->setMinimumHeight(48);
    commentLayout->addWidget(m_comment, 1);
    m_wait = new SpokeWheel(QColor(166, 202, 240), Qt::blue, comments);
    m_wait->setObjectName(QStringLiteral("Image_RPM_Scaler_Time"));
    m_wait->setFixedSize(44, 44);
    commentLayout->addWidget(m_wait);
    layout->addWidget(comments);

    m_startStop = new QPushButton(this);
    m_startStop->setObjectName(QStringLiteral("Button_RPM_StartStop"));
    m_startStop->setCheckable(true);
    layout->addWidget(m_startStop, 0, Qt::AlignRight);
    // The click has toggled the button already; refresh() sets it to what the scaler reports after
    // the call.
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        m_scaler.startStop();
        refresh();
    });
    connect(&m_scaler, &RpmScaler::changed, this, &TForm_RPM_Scaler::refresh);
    // The request passes through closeEvent() like the close icon does, so it too can be refused.
    connect(&m_scaler, &RpmScaler::closeRequested, this, &QWidget::close);
    setMinimumWidth(520);
}

// The caption name serves both as text key and as object name. Its text is looked up once, when
// the window is built, unlike the title, which is set at each show.
QLabel *TForm_RPM_Scaler::valuePanel(const char *panel, const char *caption, const char *fallback,
                                     const char *value) {
    auto *frame = new QFrame(this);
    frame->setObjectName(QLatin1String(panel));
    frame->setFrameShape(QFrame::Panel);
    auto *layout = new QVBoxLayout(frame);
    auto *label = new QLabel(setupText(m_text, caption, fallback), frame);
    label->setObjectName(QLatin1String(caption));
    label->setAlignment(Qt::AlignCenter);
    auto *data = new QLabel(frame);
    data->setObjectName(QLatin1String(value));
    data->setAlignment(Qt::AlignCenter);
    QFont big = data->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    data->setFont(big);
    layout->addWidget(label);
    layout->addWidget(data);
    return data;
}

void TForm_RPM_Scaler::refresh() {
    // The scaler may report changes while the window is hidden; showEvent() catches up on them.
    if (!isVisible() || !m_scaler.isOpen())
        return;
    const RpmScaler &s = m_scaler;
    const Configuration_Class &c = s.parts().model.record();
    m_rpm->setText(QString::number(s.parts().rpm()));
    m_divider->setText(c.RPM_Divider);
    // The record holds hundredths: 75 is shown as 0.75.
    m_sensitiv->setText(QString::number(c.RPM_Sensitiv / 100.0, 'f', 2));
    // Without a text function the key itself is shown.
    m_comment->setText(m_text ? m_text(s.commentKey()) : s.commentKey());
    PanelPalette::paint(m_rpm->parentWidget(), s.colour(RpmScaler::PanelRpm));
    PanelPalette::paint(m_divider->parentWidget(), s.colour(RpmScaler::PanelScaler));
    // While the threshold is not enabled its panel is drawn neutral, whatever colour the scaler
    // holds for it.
    PanelPalette::paint(m_sensitiv->parentWidget(), s.Sensitivity_Enabled()
                                                        ? s.colour(RpmScaler::PanelSensitiv)
                                                        : SetupPanelColour::Neutral);
    PanelPalette::paint(m_comment->parentWidget(), s.colour(RpmScaler::PanelComments));
    m_sensitiv->parentWidget()->setEnabled(s.Sensitivity_Enabled());
    m_startStop->setChecked(s.startDown());
    m_startStop->setText(s.startDown() ? setupText(m_text, "Stop", "Stop")
                                       : setupText(m_text, "Start", "Start"));
    m_wait->setVisible(s.waitVisible());
    if (s.waitVisible())
        m_wait->setStep(m_wait->step() + 1);
    // No close icon while the search runs: Stop ends it.
    const bool closable = !s.searching();
    // Setting the flag hides the window in Qt, hence the show(). That passes through showEvent()
    // again and so also calls the scaler's show() and activate(); the comparison limits this to
    // the moments when a search begins or ends.
    if (bool(windowFlags() & Qt::WindowCloseButtonHint) != closable) {
        setWindowFlag(Qt::WindowCloseButtonHint, closable);
        show();
    }
}

void TForm_RPM_Scaler::showEvent(QShowEvent *event) {
    setWindowTitle(setupText(m_text, "Form_RPM_Scaler", "Threshold of sensitivity and prescaler"));
    if (m_owner)
        move(m_owner->geometry().center() - rect().center());
    m_scaler.show();
    m_scaler.activate();
    QWidget::showEvent(event);
    // Follows the scaler's show(), since nothing is drawn unless the scaler reports itself open.
    refresh();
}

bool TForm_RPM_Scaler::event(QEvent *event) {
    // Coming back from another window activates the scaler again, so activate() can run several
    // times in one opening and must bear that.
    if (event->type() == QEvent::WindowActivate)
        m_scaler.activate();
    return QWidget::event(event);
}

void TForm_RPM_Scaler::closeEvent(QCloseEvent *event) {
    // Both conditions count: once Start is up, the window may close even if the scaler still
    // reports a search.
    if (m_scaler.searching() && m_scaler.startDown()) {
        event->ignore(); // Stop first
        return;
    }
    m_scaler.close();
    QWidget::closeEvent(event);
}
