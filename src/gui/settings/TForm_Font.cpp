/*
 * Builds the font window and passes each choice straight to FontChoices. After a step or Default,
 * showValues reads the values back, so the labels show what FontChoices accepted and not what was
 * asked for. The font and colour dialogs each replace their own part of the current program font.
 * Opening the window takes the main window out of its maximized state, and closing it puts that
 * state back.
 */
#include "TForm_Font.h"

#include "settings/FontApplier.h"
#include "settings/FontChoices.h"
#include "settings/FontColour.h"
#include "shell/TabOrder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Without a focus policy the button is skipped by Tab, and a click leaves the keyboard focus where
// it was.
QPushButton *stepButton(QWidget *parent, const QString &name, const QString &caption) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedWidth(28);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TForm_Font::TForm_Font(FontChoices &choices, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_choices(choices)
    , m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("Form_FONT"));
    TabOrder::follow(this);
    setWindowTitle(QStringLiteral("Font, Size, Style, Color"));
    auto *layout = new QVBoxLayout(this);
    auto *toolsRow = new QHBoxLayout;
    CheckBox_FONT_Tools_Bar = new QCheckBox(this);
    CheckBox_FONT_Tools_Bar->setObjectName(QStringLiteral("CheckBox_FONT_Tools_Bar"));
    auto *toolsLabel = new QLabel(QStringLiteral("Graphic text size of the control panel"), this);
    toolsLabel->setObjectName(QStringLiteral("Label_FONT_Tools_Bar"));
    toolsLabel->setBuddy(CheckBox_FONT_Tools_Bar);
    toolsRow->addWidget(CheckBox_FONT_Tools_Bar);
    toolsRow->addWidget(toolsLabel, 1);
    layout->addLayout(toolsRow);

    auto *grid = new QGridLayout;
    // Must stay the second item of the outer layout, because addRow fetches the grid with
    // itemAt(1).
    layout->addLayout(grid);
    // addRow creates the value label and stores it in the member passed by reference. showValues
    // needs all three of them.
    addRow("Text_Size", Label_FONT_Text_Size_Data,
           [this](int delta) { m_choices.stepTextSize(delta); });
    addRow("Data_Size", Label_FONT_Data_Size_Data,
           [this](int delta) { m_choices.stepDataSize(delta); });
    addRow("ICO_OffSet", Label_FONT_ICO_OffSet_Data,
           [this](int delta) { m_choices.stepIndicatorOffset(delta); });
    const std::pair<const char *, const char *> captions[] = {
        {"Label_FONT_Text_Size", "Graphic text size"},
        {"Label_FONT_Data_Size", "Graphic data size"},
        {"Label_FONT_ICO_OffSet", "Frame indication display"}};
    // The caption labels exist only after the addRow calls, and the names must match those built
    // there: "Text_Size" becomes "Label_FONT_Text_Size". A name without a label would give a null
    // pointer here.
    for (const auto &[name, caption] : captions)
        findChild<QLabel *>(QLatin1String(name))->setText(QLatin1String(caption));

    auto *buttons = new QHBoxLayout;
    Button_FONT_Setting = new QPushButton(QStringLiteral("Font setting"), this);
    Button_FONT_Setting->setObjectName(QStringLiteral("Button_FONT_Setting"));
    Button_FONT_Color = new QPushButton(QStringLiteral("Colour"), this);
    Button_FONT_Color->setObjectName(QStringLiteral("Button_FONT_Color"));
    Button_FONT_Default = new QPushButton(QStringLiteral("Default"), this);
    Button_FONT_Default->setObjectName(QStringLiteral("Button_FONT_Default"));
    Button_FONT_Default->setProperty("textKey", QStringLiteral("Default"));
    buttons->addWidget(Button_FONT_Setting);
    buttons->addWidget(Button_FONT_Color);
    buttons->addWidget(Button_FONT_Default);
    layout->addLayout(buttons);
    // Ties the window to its size hint, so it follows longer or shorter texts and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Reacts to the user alone, as showValues blocks this signal.
    connect(CheckBox_FONT_Tools_Bar, &QCheckBox::toggled, this,
            [this](bool on) { m_choices.setToolsBar(on); });
    connect(Button_FONT_Setting, &QPushButton::clicked, this, &TForm_Font::openFontDialog);
    connect(Button_FONT_Color, &QPushButton::clicked, this, &TForm_Font::openColourDialog);
    connect(Button_FONT_Default, &QPushButton::clicked, this, [this] {
        m_choices.restoreDefaults();
        showValues();
    });
}

// Builds caption, minus, value and plus in one grid row. The object names come from name:
// "Data_Size" gives Button_FONT_Data_Size_M, Label_FONT_Data_Size_Data and
// Button_FONT_Data_Size_P. The caption stays without text until the constructor sets it.
void TForm_Font::addRow(const char *name, QLabel *&value, const std::function<void(int)> &step) {
    auto *grid = static_cast<QGridLayout *>(layout()->itemAt(1)->layout());
    // An empty QGridLayout already counts one row, so the three calls use rows 1, 2 and 3 and row
    // 0 stays empty.
    const int row = grid->rowCount();
    const QString base = QStringLiteral("_FONT_") + QLatin1String(name);
    auto *caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("Label") + base);
    auto *minus = stepButton(this, QStringLiteral("Button") + base + QStringLiteral("_M"),
                             QStringLiteral("-"));
    value = new QLabel(this);
    value->setObjectName(QStringLiteral("Label") + base + QStringLiteral("_Data"));
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(28);
    auto *plus = stepButton(this, QStringLiteral("Button") + base + QStringLiteral("_P"),
                            QStringLiteral("+"));
    grid->addWidget(caption, row, 0);
    grid->addWidget(minus, row, 1);
    grid->addWidget(value, row, 2);
    grid->addWidget(plus, row, 3);
    // step is captured by value, because the function object passed in ends with the constructor's
    // statement while the button lives on.
    connect(minus, &QPushButton::clicked, this, [this, step] {
        step(-1);
        showValues();
    });
    connect(plus, &QPushButton::clicked, this, [this, step] {
        step(+1);
        showValues();
    });
}

// The blocker keeps setChecked from calling setToolsBar, so showing a value never counts as a
// choice. Call it after any change to the choices that this window should display.
void TForm_Font::showValues() {
    const QSignalBlocker blocker(CheckBox_FONT_Tools_Bar);
    const FontChoices::Values v = m_choices.values();
    CheckBox_FONT_Tools_Bar->setChecked(v.toolsBar);
    Label_FONT_Text_Size_Data->setText(QString::number(v.textSize));
    Label_FONT_Data_Size_Data->setText(QString::number(v.dataSize));
    Label_FONT_ICO_OffSet_Data->setText(QString::number(v.indicatorOffset));
}

void TForm_Font::open() {
    if (m_mainWindow) {
        // Read before showNormal, which would clear the state that restoreMainWindow needs.
        m_mainWasMaximized = m_mainWindow->isMaximized();
        if (m_mainWasMaximized)
            m_mainWindow->showNormal();
    }
    showValues();
    show();
    // The final size must be known before the move, since the centring uses rect().
    adjustSize();
    // Puts the middle of this window on the middle of the main window. With a centre of (960, 540)
    // and a window of 300 by 200, rect().center() is (149, 99) and the move goes to (811, 441).
    if (m_mainWindow)
        move(m_mainWindow->geometry().center() - rect().center());
    raise();
    activateWindow();
}

// Hiding the window does not send a close event, so the main window is maximized again only when
// this one is really closed.
void TForm_Font::closeEvent(QCloseEvent *event) {
    restoreMainWindow();
    QWidget::closeEvent(event);
}

void TForm_Font::restoreMainWindow() {
    if (m_mainWindow && m_mainWasMaximized)
        m_mainWindow->showMaximized();
    // Cleared so that another close without a new open leaves the main window as it is.
    m_mainWasMaximized = false;
}

void TForm_Font::openFontDialog() {
    // The dialog deletes itself on closing and the QPointer then turns null, so the next press
    // builds a new one. While it is still open, the same dialog is used again.
    if (!FontDialog_KestroGAS) {
        FontDialog_KestroGAS = new QFontDialog(this);
        FontDialog_KestroGAS->setObjectName(QStringLiteral("FontDialog_KestroGAS"));
        FontDialog_KestroGAS->setAttribute(Qt::WA_DeleteOnClose);
        connect(FontDialog_KestroGAS, &QFontDialog::fontSelected, this, [this](const QFont &font) {
            // Starts from the current font so that the colour, which this dialog does not choose,
            // is kept.
            FontChoices::ProgramFont chosen = m_choices.programFont();
            chosen.name = font.family();
            // pointSize is -1 for a font sized in pixels; the earlier size is kept then.
            chosen.size = font.pointSize() > 0 ? font.pointSize() : chosen.size;
            chosen.style = {font.bold(), font.italic(), font.underline(), font.strikeOut()};
            m_choices.takeFont(chosen);
        });
    }
    FontDialog_KestroGAS->setCurrentFont(FontApplier::programFont(m_choices.settings()));
    // Returns at once. The result arrives through fontSelected, and a cancelled dialog changes
    // nothing.
    FontDialog_KestroGAS->open();
}

// Works like openFontDialog, but replaces the colour and keeps name, size and style.
void TForm_Font::openColourDialog() {
    if (!ColorDialog_KestroGAS) {
        ColorDialog_KestroGAS = new QColorDialog(this);
        ColorDialog_KestroGAS->setObjectName(QStringLiteral("ColorDialog_KestroGAS"));
        ColorDialog_KestroGAS->setAttribute(Qt::WA_DeleteOnClose);
        connect(ColorDialog_KestroGAS, &QColorDialog::colorSelected, this,
                [this](const QColor &colour) {
                    FontChoices::ProgramFont chosen = m_choices.programFont();
                    // rgb() carries alpha in its top byte, and the mask removes it: 0xFF102030
                    // becomes 0x102030.
                    chosen.colour = FontColour::fromRgb(colour.rgb() & 0xFFFFFF);
                    m_choices.takeFont(chosen);
                });
    }
    ColorDialog_KestroGAS->setCurrentColor(FontApplier::programColour(m_choices.settings()));
    ColorDialog_KestroGAS->open();
}
