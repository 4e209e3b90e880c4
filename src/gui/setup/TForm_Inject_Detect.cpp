/*
 * Shows the injection detection and its result in a small window that stays on top. openFor() sets
 * the texts, centres and shows the window and starts the detection; after that the changed signal
 * leads to refresh(), which copies the wait step, the countdown and the panel colours onto the
 * widgets. Closing works from both sides: the detection's closed signal hides the window, and
 * closing the window closes the detection.
 */
#include "TForm_Inject_Detect.h"

#include "PanelPalette.h"
#include "SpokeWheel.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Without a parent this is a top-level window, and no parent widget deletes it.
TForm_Inject_Detect::TForm_Inject_Detect(InjectionDetection &detection, SetupText text)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_detection(detection)
    , m_text(std::move(text)) {
    setObjectName(QStringLiteral("Form_Inject_Detect"));
    TabOrder::follow(this);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_wait = new SpokeWheel(QColor(0, 255, 0), QColor(0, 128, 0), this);
    m_wait->setObjectName(QStringLiteral("Image_Wait_Inject_Detect"));
    m_wait->setFixedSize(64, 64);
    m_countdown = new QLabel(this);
    m_countdown->setObjectName(QStringLiteral("Label_Wait_Inject_Detect"));
    m_countdown->setAlignment(Qt::AlignCenter);
    QFont big = m_countdown->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    m_countdown->setFont(big);
    m_countdown->hide();
    left->addWidget(m_wait);
    left->addWidget(m_countdown);
    layout->addLayout(left);
    auto *panels = new QVBoxLayout;
    // Paired with the panels by position, so the order has to follow the PanelIndex values.
    static constexpr const char *Names[] = {"Panel_WID_Sequent", "Panel_WID_NoSequent",
                                            "Panel_WID_Mono"};
    for (int p = 0; p < InjectionDetection::PanelCount; ++p) {
        m_panels[p] = new QLabel(this);
        m_panels[p]->setObjectName(QLatin1String(Names[p]));
        m_panels[p]->setFrameShape(QFrame::Panel);
        m_panels[p]->setAlignment(Qt::AlignCenter);
        m_panels[p]->setMinimumSize(160, 30);
        panels->addWidget(m_panels[p]);
    }
    layout->addLayout(panels);
    connect(&m_detection, &InjectionDetection::changed, this, &TForm_Inject_Detect::refresh);
    // Hiding sends no close event, so the detection is not closed a second time from here.
    connect(&m_detection, &InjectionDetection::closed, this, [this] {
        if (isVisible())
            hide();
    });
}

void TForm_Inject_Detect::openFor(InjectionDetection::Owner owner, QWidget *ownerWindow) {
    m_owner = ownerWindow;
    // The title falls back on the button's text, and that on the English words. The pointer from
    // qPrintable() stays valid until the end of the statement, which is long enough for the outer
    // call.
    setWindowTitle(setupText(
        m_text, "Form_Inject_Detect",
        qPrintable(setupText(m_text, "Button_Inject_Detect", "Detected petrol injection type"))));
    m_panels[InjectionDetection::Sequent]->setText(
        setupText(m_text, "Label_CFG_SequentInjection", "Sequent"));
    m_panels[InjectionDetection::NoSequent]->setText(
        setupText(m_text, "Label_CFG_NoSequentInjection", "Non-sequent"));
    m_panels[InjectionDetection::Mono]->setText(
        setupText(m_text, "Label_CFG_MonoInjection", "Mono"));
    m_wait->setAccessibleName(setupText(m_text, "Image_Wait_Name", "Working, please wait"));
    // The size must be settled after the texts are set, since the centring below is worked out
    // from rect().
    adjustSize();
    if (m_owner)
        move(m_owner->geometry().center() - rect().center());
    show();
    m_detection.open(owner);
    // Brings the widgets up to date even if open() has emitted no change.
    refresh();
}

void TForm_Inject_Detect::refresh() {
    const InjectionDetection &d = m_detection;
    m_wait->setVisible(d.isOpen());
    m_wait->setStep(d.waitStep());
    m_countdown->setVisible(d.countdownVisible());
    // Written while the label is hidden too, so the number is current when the label appears.
    m_countdown->setText(QString::number(d.countdown()));
    for (int p = 0; p < InjectionDetection::PanelCount; ++p)
        PanelPalette::paint(m_panels[p], d.colour(InjectionDetection::PanelIndex(p)));
}

void TForm_Inject_Detect::closeEvent(QCloseEvent *event) {
    // Only the window stops: the detection's script runs to its end.
    m_detection.close();
    QWidget::closeEvent(event);
}
