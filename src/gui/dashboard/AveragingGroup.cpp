/*
 * Lets the user switch two kinds of averaging on or off and choose the sample count of the first.
 * The captions are separate panels beside the check boxes, and pressing one toggles its box, so
 * both routes end in the same toggled signal. User changes leave as the group's own signals, while
 * setValues fills the controls silently. The count is enabled only while its check box is on,
 * which the toggle handler and setValues each have to see to.
 */
#include "AveragingGroup.h"

#include "ValuePanel.h"
#include "settings/AccessibleNames.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

AveragingGroup::AveragingGroup(QWidget *parent)
    : QGroupBox(QStringLiteral("Averaging"), parent)
    , m_averaging(new QCheckBox(this))
    , m_samples(new QSpinBox(this))
    , m_pressure(new QCheckBox(this)) {
    setObjectName("GroupBox_SET_Averaging");
    m_averaging->setObjectName("CheckBox_GEN_Averaging");
    m_samples->setObjectName("UpDown_GEN_Averaging");
    // The group holds check boxes too: its title names the number by key.
    m_samples->setProperty(AccessibleNames::NameKeyProperty,
                           QStringLiteral("GroupBox_SET_Averaging"));
    // Range before value, and both before the connections below, so setting up the default of 20
    // announces nothing.
    m_samples->setRange(MinimumSamples, MaximumSamples);
    m_samples->setValue(DefaultSamples);
    // The number is changed only through the arrows.
    QLineEdit *edit = m_samples->findChild<QLineEdit *>();
    edit->setObjectName("Edit_GEN_Averaging");
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    m_pressure->setObjectName("CheckBox_GEN_Press_Averange");

    auto *averagingLabel = new ValuePanel(this);
    averagingLabel->setObjectName("Label_GEN_Averaging");
    averagingLabel->setText(QStringLiteral("Petrol gas"));
    averagingLabel->setFilled(false);
    averagingLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *pressureLabel = new ValuePanel(this);
    pressureLabel->setObjectName("Label_GEN_Press_Averange");
    pressureLabel->setText(QStringLiteral("Pressure"));
    pressureLabel->setFilled(false);
    pressureLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (auto *label : {averagingLabel, pressureLabel})
        label->setMinimumSize(80, 20);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_averaging, 0, 0);
    grid->addWidget(averagingLabel, 0, 1);
    grid->addWidget(m_samples, 0, 2);
    grid->addWidget(m_pressure, 1, 0);
    grid->addWidget(pressureLabel, 1, 1);
    // Box, caption and count side by side; the caption takes what room there is.
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    m_samples->setMinimumWidth(56);

    connect(averagingLabel, &ValuePanel::pressed, this, &AveragingGroup::toggleAveraging);
    connect(pressureLabel, &ValuePanel::pressed, this, &AveragingGroup::togglePressureAveraging);
    // The count is enabled or disabled before the signal goes out, so a listener finds the group
    // already consistent.
    connect(m_averaging, &QCheckBox::toggled, this, [this](bool on) {
        m_samples->setEnabled(on);
        emit averagingChanged(on);
    });
    connect(m_samples, &QSpinBox::valueChanged, this, &AveragingGroup::samplesChanged);
    connect(m_pressure, &QCheckBox::toggled, this, &AveragingGroup::pressureAveragingChanged);
    // A new check box starts unchecked and sends no toggled signal, so the count's matching
    // disabled state is set by hand.
    m_samples->setEnabled(false);
}

// The blockers last until the method returns. The spin box clamps the count to its range:
// setValues(true, 250, false) shows 100, and samples() then returns 100 too.
void AveragingGroup::setValues(bool averaging, int samples, bool pressureAveraging) {
    const QSignalBlocker a(m_averaging);
    const QSignalBlocker s(m_samples);
    const QSignalBlocker p(m_pressure);
    m_averaging->setChecked(averaging);
    m_samples->setValue(samples);
    // The toggle handler is silenced here, so the count's enabled state has to follow the check
    // box explicitly.
    m_samples->setEnabled(averaging);
    m_pressure->setChecked(pressureAveraging);
}

bool AveragingGroup::averaging() const {
    return m_averaging->isChecked();
}

// Returns the count even while averaging is off; ask averaging() to know whether it applies.
int AveragingGroup::samples() const {
    return m_samples->value();
}

bool AveragingGroup::pressureAveraging() const {
    return m_pressure->isChecked();
}

// toggle() works on a disabled check box as well, and the caption is a widget of its own, so the
// enabled state is tested here.
void AveragingGroup::toggleAveraging() {
    if (m_averaging->isEnabled())
        m_averaging->toggle();
}

void AveragingGroup::togglePressureAveraging() {
    m_pressure->toggle();
}
