/*
 * Builds the service-time controls and ties them to the record and the password channel. An edit
 * is passed to the channel at once, and the three buttons ask it to set, clear or read the service
 * time; the group itself writes nothing into the record. When the model reports a change,
 * refresh() fills the controls from the record, so hours, speed and mileage agree again whichever
 * of them was edited. Texts come from the session's language, with English as the fallback.
 */
#include "config/ServiceTimeGroup.h"

#include "config/ConfigModel.h"
#include "config/Configuration_Class.h"
#include "config/ServiceTime.h"
#include "session/ConfigChannel.h"
#include "session/KestroSession.h"
#include "session/PasswordChannel.h"
#include "settings/Language.h"
#include "settings/TextApplier.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression.
template <typename T> T *named(T *widget, const char *name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox *spin(QWidget *parent, const char *name, int max, int step) {
    auto *s = named(new QSpinBox(parent), name);
    s->setRange(0, max);
    s->setSingleStep(step);
    // Typing 250 sends 250 once, on Enter or loss of focus. With tracking on, 2 and 25 would go to
    // the channel first, and the refresh that follows a change could overwrite the box in the
    // middle of typing.
    s->setKeyboardTracking(false);
    s->setMaximumWidth(120);
    return s;
}

} // namespace

// refresh() uses the controls without null tests, so buildControls() has to run before it and
// before the model's signals are connected.
ServiceTimeGroup::ServiceTimeGroup(KestroSession &session, QWidget *parent)
    : QGroupBox(parent)
    , m_session(session)
    , m_channel(session.password()) {
    setObjectName(QStringLiteral("GroupBox_CFG_Service_Time"));
    setTitle(text("GroupBox_CFG_Service_Time", "Service time"));
    buildControls();
    ConfigModel &model = session.config().model();
    connect(&model, &ConfigModel::changed, this, &ServiceTimeGroup::refresh);
    connect(&model, &ConfigModel::recordReplaced, this, &ServiceTimeGroup::refresh);
    refresh();
}

// Returns null when root has no car group. Otherwise the car group owns the new one, and it gets a
// vertical layout first if it has none, since the group could not be placed without a layout.
ServiceTimeGroup *ServiceTimeGroup::addTo(KestroSession &session, QWidget &root) {
    auto *car = root.findChild<QWidget *>(QStringLiteral("GroupBox_CFG_Car"));
    if (!car)
        return nullptr;
    auto *group = new ServiceTimeGroup(session, car);
    if (!car->layout())
        new QVBoxLayout(car);
    if (auto *form = qobject_cast<QFormLayout *>(car->layout()))
        form->addRow(group);
    else
        car->layout()->addWidget(group);
    return group;
}

// An empty text counts as missing. The hints pass an empty fallback, so a missing hint simply
// leaves the control without a tooltip.
QString ServiceTimeGroup::text(const char *key, const char *english) const {
    const QString t = m_session.language().text(QString::fromLatin1(key));
    return t.isEmpty() ? QString::fromUtf8(english) : t;
}

void ServiceTimeGroup::buildControls() {
    auto *form = new QFormLayout(this);
    UpDown_CFG_ST_Set = spin(this, "UpDown_CFG_ST_Set", ServiceTime::MaxHours, 1);
    UpDown_CFG_ST_Speed = spin(this, "UpDown_CFG_ST_Speed", ServiceTime::MaxSpeed, 1);
    UpDown_CFG_ST_Mileage =
        spin(this, "UpDown_CFG_ST_Mileage", ServiceTime::MaxMileage, ServiceTime::MileageStep);
    UpDown_CFG_ST_Set->setToolTip(text("ST_Hour_Hint", ""));
    UpDown_CFG_ST_Mileage->setToolTip(text("ST_Calc_Hint", ""));
    // The object name is also the text key, so the two have to be renamed together; the buttons
    // below follow the same rule.
    const auto label = [this](const char *name, const char *english) {
        return named(new QLabel(text(name, english), this), name);
    };
    form->addRow(label("Label_CFG_ST_Set", "Service interval"), UpDown_CFG_ST_Set);
    form->addRow(label("Label_CFG_ST_Speed", "Average speed"), UpDown_CFG_ST_Speed);
    form->addRow(label("Label_CFG_ST_Mileage", "Mileage"), UpDown_CFG_ST_Mileage);

    auto *blockRow = new QWidget(this);
    auto *h = new QHBoxLayout(blockRow);
    // Without its own margins the inner row lines up with the other rows of the form.
    h->setContentsMargins(0, 0, 0, 0);
    CheckBox_CFG_ST_Block_Gas = named(new QCheckBox(blockRow), "CheckBox_CFG_ST_Block_Gas");
    CheckBox_CFG_ST_Block_Gas->setToolTip(text("ST_Block_Hint", ""));
    Label_CFG_ST_Block_Gas =
        named(new QLabel(text("Label_CFG_ST_Block_Gas", "Block gas when due"), blockRow),
              "Label_CFG_ST_Block_Gas");
    Label_CFG_ST_Block_Gas->installEventFilter(this); // clicking the label toggles the box
    h->addWidget(CheckBox_CFG_ST_Block_Gas);
    h->addWidget(Label_CFG_ST_Block_Gas);
    h->addStretch();
    form->addRow(blockRow);

    Label_CFG_ST_Remains = named(new QLabel(this), "Label_CFG_ST_Remains");
    // It shows a number after its caption; the text applier leaves it alone.
    Label_CFG_ST_Remains->setProperty(TextApplier::TextKeyProperty, QString());
    Label_CFG_ST_Remains->setToolTip(text("ST_Remains_Hint", ""));
    form->addRow(Label_CFG_ST_Remains);

    auto *buttons = new QWidget(this);
    auto *b = new QHBoxLayout(buttons);
    b->setContentsMargins(0, 0, 0, 0);
    const auto button = [this, buttons, b](const char *name, const char *english,
                                           const char *hint) {
        auto *p = named(new QPushButton(text(name, english), buttons), name);
        p->setToolTip(text(hint, ""));
        p->setEnabled(false); // until an ECU is connected
        b->addWidget(p);
        return p;
    };
    Button_CFG_ST_Set = button("Button_CFG_ST_Set", "Set", "ST_Set_Hint");
    Button_CFG_ST_Clr = button("Button_CFG_ST_Clr", "Clear", "ST_Clr_Hint");
    Button_CFG_ST_Refresh = button("Button_CFG_ST_Refresh", "Refresh", "ST_Refresh_Hint");
    b->addStretch();
    form->addRow(buttons);

    connect(UpDown_CFG_ST_Set, &QSpinBox::valueChanged, this,
            [this](int hours) { m_channel.setServiceHours(hours); });
    // This slot and the next send the same pair, mileage first and speed second, each taking the
    // other number from its box. With 10000 on show, a change of speed from 50 to 60 calls
    // setServiceMileage(10000, 60).
    connect(UpDown_CFG_ST_Speed, &QSpinBox::valueChanged, this, [this](int speed) {
        m_channel.setServiceMileage(UpDown_CFG_ST_Mileage->value(), speed);
    });
    connect(UpDown_CFG_ST_Mileage, &QSpinBox::valueChanged, this,
            [this](int km) { m_channel.setServiceMileage(km, UpDown_CFG_ST_Speed->value()); });
    connect(CheckBox_CFG_ST_Block_Gas, &QCheckBox::toggled, this,
            [this](bool on) { m_channel.setServiceBlockGas(on); });
    connect(Button_CFG_ST_Set, &QPushButton::clicked, this, [this] { m_channel.setServiceTime(); });
    connect(Button_CFG_ST_Clr, &QPushButton::clicked, this,
            [this] { m_channel.clearServiceTime(); });
    connect(Button_CFG_ST_Refresh, &QPushButton::clicked, this,
            [this] { m_channel.requestServiceTimeRead(); });
}

// Also runs for changes that began with an edit in this group. All four blockers are needed until
// the end: a new speed set without them would be sent back together with the mileage of the old
// record, which is still on show at that moment. They release the signals when the method returns.
void ServiceTimeGroup::refresh() {
    const Configuration_Class &c = m_session.config().record();
    const QSignalBlocker b1(UpDown_CFG_ST_Set);
    const QSignalBlocker b2(UpDown_CFG_ST_Speed);
    const QSignalBlocker b3(UpDown_CFG_ST_Mileage);
    const QSignalBlocker b4(CheckBox_CFG_ST_Block_Gas);
    UpDown_CFG_ST_Set->setValue(c.ST_Set);
    UpDown_CFG_ST_Speed->setValue(c.ST_Speed);
    // The mileage is worked out from the record by ServiceTime, not read from a field, so it
    // changes with the values it depends on.
    UpDown_CFG_ST_Mileage->setValue(ServiceTime::mileage(c));
    // Without a speed no mileage gives hours.
    UpDown_CFG_ST_Mileage->setEnabled(c.ST_Speed > 0);
    CheckBox_CFG_ST_Block_Gas->setChecked(c.ST_Block_Gas);
    Label_CFG_ST_Remains->setText(text("Label_CFG_ST_Remains", "Remaining") + QLatin1Char(' ') +
                                  ServiceTime::remainsText(c.ST_Remains));
}

// Toggling the box emits its toggled signal, so a click on the label reaches the channel by the
// same path as a click on the box. Returning true ends the handling of that event. While the box
// is disabled the click goes to the base class and changes nothing here.
bool ServiceTimeGroup::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Label_CFG_ST_Block_Gas && event->type() == QEvent::MouseButtonRelease &&
        CheckBox_CFG_ST_Block_Gas->isEnabled()) {
        CheckBox_CFG_ST_Block_Gas->toggle();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}
