/*
 * Turns the font settings into widget fonts and palettes. A settings change that touches one of
 * the compared values re-applies everything through applyMainWindow, a rescale repeats only the
 * parts listed in its handler, and an application-wide event filter catches side windows as they
 * are shown. The methods can run any number of times: sizes are computed from the settings, the
 * window scale or a font remembered on the control, not from the result of the previous run.
 */
#include "FontApplier.h"

#include "dashboard/GeneralDashboard.h"
#include "settings/FontColour.h"
#include "settings/FontGroups.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The font a control had before the display sizes first changed it; absent when it only
// inherited its font.
constexpr const char *OwnFontProperty = "kestroOwnFont";

const char *const StatusPanels[] = {"Panel_PortStatus", "Panel_ConnectStatus",
                                    "Panel_ConnectStatus_PerCent", "Panel_ErrorStatus",
                                    "Panel_WorkMode"};

void setStyle(QFont &font, const FontStyle &style) {
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
}

// Labels, buttons and edit fields draw their text with different palette roles, so all three are
// set. The rest of the widget's palette is kept.
void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A strip font: a fixed size and bold, the family inherited from the main frame.
QFont stripFont(qreal pointSize) {
    // A new QFont has no attribute set, so the family still comes from the parent. setStyle marks
    // all four style flags as set, which keeps an italic or underlined program font from showing
    // through.
    QFont font;
    font.setPointSizeF(std::max<qreal>(FontGroups::MinimumPointSize, pointSize));
    setStyle(font, FontStyle());
    return font;
}

// The main window is excluded by type, whatever its object name is. A true result also guarantees
// that the object is a QWidget, which eventFilter relies on for its cast.
bool isSideWindow(const QObject *object) {
    const auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isWindow() &&
           widget->objectName().startsWith(QLatin1String("Form_")) &&
           !qobject_cast<const TForm_KestroGAS *>(widget);
}

} // namespace

FontApplier::FontApplier(Settings_Class &settings, TForm_KestroGAS &window, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_window(window) {
    connect(&settings, &Settings_Class::changed, this, &FontApplier::onSettingsChanged);
    connect(&window, &TForm_KestroGAS::rescaled, this, [this] {
        applyCarFileLabels();
        applyControlStrip();
        applyDisplaySizes();
    });
    // On the application object the filter sees the events of windows created later as well, so
    // they need no connection of their own.
    qApp->installEventFilter(this);
    applyMainWindow();
}

FontApplier::~FontApplier() {
    qApp->removeEventFilter(this);
}

QFont FontApplier::programFont(const Settings_Class &s) {
    QFont font = QApplication::font();
    if (QFontDatabase::hasFamily(s.Language_FontName))
        font.setFamily(s.Language_FontName);
    // Qt accepts only point sizes above zero, so a stored size of 0 or less becomes 1.
    font.setPointSize(std::max(1, s.Font_Size));
    setStyle(font, s.Font_Style);
    return font;
}

QColor FontApplier::programColour(const Settings_Class &s) {
    // A stored colour that toRgb cannot convert gives black.
    const auto rgb = FontColour::toRgb(s.Font_Color);
    return rgb ? QColor::fromRgb(*rgb) : QColor(Qt::black);
}

FontApplier::Choice FontApplier::choice() const {
    const Settings_Class &s = m_settings;
    // The values must stand in the order of Choice's fields. A setting missing here would not
    // trigger a new pass when it changes.
    return {s.Language_FontName, s.Language_FontChar, s.Font_Size,       s.Font_Style,
            s.Font_Color,        s.Tools_Bar,         s.Graph_Text_Size, s.Graph_Data_Size};
}

void FontApplier::onSettingsChanged() {
    if (choice() != m_applied)
        applyMainWindow();
}

void FontApplier::applyMainWindow() {
    m_applied = choice();
    // This comes before applyDisplaySizes, which reads the fonts that controls inherit from their
    // parents.
    m_window.setProgramFont(programFont(m_settings));
    setTextColour(m_window.Panel_KestroGAS, programColour(m_settings));
    applyCarFileLabels();
    applyControlStrip();
    applyDisplaySizes();
    QList<QWidget *> windows = QApplication::topLevelWidgets();
    windows += m_window.findChildren<QWidget *>();
    for (QWidget *window : std::as_const(windows)) {
        // Hidden windows are left to the Show event. A side window that is a child of the main
        // window can be in both lists; the second pass gives the same result.
        if (isSideWindow(window) && window->isVisible())
            applySideWindow(window);
    }
}

// Name and size of the program font; their own style.
void FontApplier::applyCarFileLabels() const {
    const QFont program = programFont(m_settings);
    for (const char *name : {"Label_CFG_Car_File", "Label_CFG_Car_Num"}) {
        if (auto *label = m_window.findChild<QWidget *>(QLatin1String(name))) {
            QFont font;
            font.setFamily(program.family());
            font.setPointSizeF(program.pointSizeF() * m_window.scaleFactor());
            // Setting the weight explicitly, even to normal, stops a bold program font from being
            // inherited.
            font.setBold(false);
            label->setFont(font);
        }
    }
}

void FontApplier::applyControlStrip() const {
    const Settings_Class &s = m_settings;
    const qreal scale = m_window.scaleFactor();
    TForm_KestroGAS &w = m_window;
    if (s.Tools_Bar) {
        QFont font = programFont(s);
        // The text step is added before scaling: size 10 with step 2 at scale 1.5 gives 18 points.
        font.setPointSizeF(std::max<qreal>(FontGroups::MinimumPointSize,
                                           (s.Font_Size + s.Graph_Text_Size) * scale));
        const QColor colour = programColour(s);
        for (const char *name : StatusPanels) {
            if (auto *panel = w.findChild<QWidget *>(QLatin1String(name)))
                panel->setFont(font);
        }
        QList<QWidget *> buttons(w.Button_Gas_Fors.begin(), w.Button_Gas_Fors.end());
        buttons << w.Button_Gas_Fors_All << w.Button_Step_by_Step << w.Button_WorkMode;
        for (QWidget *button : std::as_const(buttons)) {
            button->setFont(font);
            setTextColour(button, colour);
        }
        return;
    }
    // With Tools_Bar off the sizes depend on the scale alone: at 1.5 the strip gets 12 points and
    // the gas buttons 21.
    const QFont strip = stripFont(StripPointSize * scale);
    for (const char *name : StatusPanels) {
        if (auto *panel = w.findChild<QWidget *>(QLatin1String(name)))
            panel->setFont(strip);
    }
    w.Button_WorkMode->setFont(strip);
    // Black is set explicitly because the button may still hold the program colour from when
    // Tools_Bar was on.
    setTextColour(w.Button_WorkMode, Qt::black);
    const QFont forceGas = stripFont(ForceGasPointSize * scale);
    for (QWidget *button : w.Button_Gas_Fors) {
        button->setFont(forceGas);
        setTextColour(button, ForceGasColour);
    }
    w.Button_Gas_Fors_All->setFont(forceGas);
    setTextColour(w.Button_Gas_Fors_All, ForceGasColour);
    w.Button_Step_by_Step->setFont(strip);
    setTextColour(w.Button_Step_by_Step, StepByStepColour);
}

// The captions and value displays of the Calibration and AutoCalibration tabs step from the
// font they had; the General tab scales its own and takes the steps.
void FontApplier::applyDisplaySizes() const {
    const int text = m_settings.Graph_Text_Size;
    const int data = m_settings.Graph_Data_Size;
    for (auto *general : m_window.findChildren<GeneralDashboard *>())
        general->setGraphSizes(text, data);
    for (const char *page : {"TabSheet_Calibration", "TabSheet_AutoCalibration"}) {
        auto *sheet = m_window.findChild<QWidget *>(QLatin1String(page));
        if (!sheet)
            continue;
        const auto controls = sheet->findChildren<QWidget *>();
        for (QWidget *control : controls) {
            if (FontGroups::sizeGroup(control->objectName()) == FontGroups::Size::None)
                continue;
            const int step = FontGroups::sizeOffset(control->objectName(), text, data);
            // Containers are not stepped: their children inherit the font and would take the step
            // a second time.
            const bool leaf = qobject_cast<QLabel *>(control) ||
                              qobject_cast<QLineEdit *>(control) ||
                              control->findChildren<QWidget *>().isEmpty();
            QVariant own = control->property(OwnFontProperty);
            // A control that inherits its font and was never stepped needs nothing while the step
            // is 0, and so stays free of a font of its own.
            if (!leaf || (step == 0 && !own.isValid() && !control->testAttribute(Qt::WA_SetFont)))
                continue;
            if (!own.isValid()) {
                // This must be recorded before the first setFont, which itself sets WA_SetFont.
                // The value false marks a control that only inherited its font.
                own = control->testAttribute(Qt::WA_SetFont) ? QVariant(control->font())
                                                             : QVariant(false);
                control->setProperty(OwnFontProperty, own);
            }
            if (own.typeId() == QMetaType::QFont) {
                QFont font = own.value<QFont>();
                // The step is added to the remembered size, so repeated runs do not add up: 8 with
                // step 2 is 10 each time, and step 0 restores 8. A font sized in pixels reports -1
                // and keeps its size.
                if (font.pointSizeF() > 0)
                    font.setPointSizeF(
                        std::max<qreal>(FontGroups::MinimumPointSize, font.pointSizeF() + step));
                control->setFont(font);
                continue;
            }
            // It inherited its font: only the size is its own, and only while it steps.
            if (step == 0) {
                // An empty QFont clears the control's own font, so it follows its parent again.
                control->setFont(QFont());
                continue;
            }
            QFont font;
            // The parent's size is the base because the control's own font may already contain an
            // earlier step.
            const QFont inherited = control->parentWidget()->font();
            font.setPointSizeF(
                std::max<qreal>(FontGroups::MinimumPointSize, inherited.pointSizeF() + step));
            control->setFont(font);
        }
    }
}

bool FontApplier::eventFilter(QObject *watched, QEvent *event) {
    // The filter runs before the window handles its Show event. The event is not consumed, so the
    // window still receives it.
    if (event->type() == QEvent::Show && isSideWindow(watched))
        applySideWindow(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

// The window takes the whole program font; controls with a font of their own (message texts,
// digit panels) take its name and style and keep their size and colour.
void FontApplier::applySideWindow(QWidget *window) const {
    const QFont program = programFont(m_settings);
    // Controls without a font of their own inherit this one; the loop below handles the others.
    window->setFont(program);
    setTextColour(window, programColour(m_settings));
    const auto controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (!control->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = control->font();
        font.setFamily(program.family());
        setStyle(font, m_settings.Font_Style);
        control->setFont(font);
    }
}
