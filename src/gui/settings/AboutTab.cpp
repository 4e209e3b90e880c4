/*
 * Builds the About page and keeps it in step with three sources: ECU data, the settings and the
 * language. The constructor creates the widgets first, then connects the sources and fills the
 * page once. ECU data goes through showEcuData(), which composes the texts again only when the
 * model name differs from the one shown. applyTexts() composes the texts and ends in
 * layOutBoxes(), which places the firm box from the text just set. The read-outs and buttons
 * refuse the focus, so it stays with the page.
 */
#include "AboutTab.h"

#include "link/EcuConnection.h"
#include "link/FirmwareLoader.h"
#include "session/ConfigChannel.h"
#include "session/EcuChannel.h"
#include "session/KestroSession.h"
#include "settings/AboutTexts.h"
#include "settings/FirmBoxLayout.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "settings/TextApplier.h"
#include "shell/DesignCaptions.h"

#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hot keys as the user reads them, by label name; T and R are composed with the ECU model.
constexpr const char *HotKeyLabels[] = {
    "Label_About_F1",       "Label_About_F2",       "Label_About_F3",       "Label_About_F4",
    "Label_About_F5",       "Label_About_F6",       "Label_About_F7",       "Label_About_F8",
    "Label_About_F10",      "Label_About_Letter_F", "Label_About_Letter_I", "Label_About_Letter_T",
    "Label_About_Letter_R", "Label_About_Letter_S", "Label_About_Letter_L", "Label_About_Letter_D",
    "Label_About_Letter_A", "Label_About_Letter_Z", "Label_About_Letter_X", "Label_About_Letter_C",
    "Label_About_Letter_V", "Label_About_Letter_B", "Label_About_Letter_N", "Label_About_Letter_M",
    "Label_About_Letter_8",
};

// Shown in this order, one below the other.
constexpr const char *PointKeyLabels[] = {
    "Label_About_Letter_012345678", "Label_About_Letter_P_1234567", "Label_About_Letter_O_1234567",
    "Label_About_Letter_Esc",       "Label_About_Arrow_Key",        "Label_About_Mouse_Left",
    "Label_About_Mouse_Right",
};

// The order is shared with firmLines_, with the lines of the computed layout and with the settings
// listed in layOutBoxes(): address, phone, e-mail, site. Changing one means changing all.
constexpr const char *FirmLineNames[] = {"Label_About_Address", "Label_About_Phone",
                                         "Label_About_eMail", "Label_About_Site"};

// The object name is more than a tag: buildHotKeys() finds two of its labels again by it.
QLabel *addLabel(QWidget *parent, const char *name) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A label captioning a read-out: it names the read-out for a screen reader.
QLabel *captionOf(QWidget *readOut, const char *name) {
    // The caption gets the read-out's own parent, so both sit in the same box and its grid.
    auto *label = addLabel(readOut->parentWidget(), name);
    label->setBuddy(readOut);
    return label;
}

// A text this tab composes itself: the text applier leaves it alone.
void composed(QWidget *widget) {
    widget->setProperty(TextApplier::TextKeyProperty, QString());
}

QString hours(int minutes) {
    // Dividing by 60.0 keeps the fraction: 90 minutes read as 1.50, hours in decimals and not
    // hours and minutes.
    return QString::number(minutes / 60.0, 'f', 2);
}

} // namespace

AboutTab::AboutTab(KestroSession &session, QWidget *parent)
    : TabPage(session, QStringLiteral("TabSheet_About"), parent) {
    // The page itself takes the focus on a click, which the read-outs and buttons do not.
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(buildProgramGroup());
    left->addWidget(buildTechnicBox());
    left->addWidget(buildFirmBox());
    left->addWidget(buildButtons());
    left->addStretch();
    layout->addLayout(left);
    // Only this column has a stretch factor, so spare width goes to the hot keys while the left
    // column keeps its size.
    layout->addWidget(buildHotKeys(), 1);
    DesignCaptions::apply(this,
                          {{"TabSheet_About", "About"},
                           {"Label_About_Ver", "Version"},
                           {"Label_About_Date", "Date"},
                           {"GroupBox_About_Work", "Working time"},
                           {"Label_About_Work_Gas", "On gas"},
                           {"Label_About_Work_Petrol", "On petrol"},
                           {"GroupBox_About_HotKey", "Hot keys"},
                           {"GroupBox_About_Select_CLB_Point", "Selecting a calibration point"},
                           {"GroupBox_About_Technic", "Technical documents"},
                           {"Button_About_Diagram", "Wiring diagram"},
                           {"Button_About_Help", "Help"},
                           {"Button_HEX_Loader", "Loader"}});

    Settings_Class &settings = session.settings();
    // Freshly loaded settings can change the boxes' visibility and alignment as well as the texts
    // made from them.
    connect(&settings, &Settings_Class::loaded, this, [this] {
        layOutBoxes();
        applyTexts();
    });
    connect(&session.language(), &Language::changed, this, &AboutTab::applyTexts);
    // From here on a change of the configuration record refreshes the read-outs. The widgets that
    // showEcuData() fills have to exist by now.
    session.config().model().follow(this, [this](const Configuration_Class &) { showEcuData(); });
    layOutBoxes();
    applyTexts();
}

QLineEdit *AboutTab::addEdit(QWidget *parent, const char *name) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // The filter hands a mouse press on the read-out over to eventFilter(), which moves the focus
    // to the page.
    edit->installEventFilter(this);
    return edit;
}

QWidget *AboutTab::buildProgramGroup() {
    GroupBox_About_Program = new QGroupBox(this);
    GroupBox_About_Program->setObjectName(QStringLiteral("GroupBox_About_Program"));
    // applyTexts() puts the model name into this title, so the general text pass must not
    // overwrite it.
    composed(GroupBox_About_Program);
    auto *grid = new QGridLayout(GroupBox_About_Program);
    Edit_About_Ver = addEdit(GroupBox_About_Program, "Edit_About_Ver");
    grid->addWidget(captionOf(Edit_About_Ver, "Label_About_Ver"), 0, 0);
    grid->addWidget(Edit_About_Ver, 0, 1);
    Edit_About_Date = addEdit(GroupBox_About_Program, "Edit_About_Date");
    grid->addWidget(captionOf(Edit_About_Date, "Label_About_Date"), 1, 0);
    grid->addWidget(Edit_About_Date, 1, 1);
    auto *work = new QGroupBox(GroupBox_About_Program);
    work->setObjectName(QStringLiteral("GroupBox_About_Work"));
    auto *workGrid = new QGridLayout(work);
    Edit_About_Work_Gas = addEdit(work, "Edit_About_Work_Gas");
    workGrid->addWidget(captionOf(Edit_About_Work_Gas, "Label_About_Work_Gas"), 0, 0);
    workGrid->addWidget(Edit_About_Work_Gas, 0, 1);
    Edit_About_Work_Petrol = addEdit(work, "Edit_About_Work_Petrol");
    workGrid->addWidget(captionOf(Edit_About_Work_Petrol, "Label_About_Work_Petrol"), 1, 0);
    workGrid->addWidget(Edit_About_Work_Petrol, 1, 1);
    // Spans both rows, so the working-time box stands beside version and date.
    grid->addWidget(work, 0, 2, 2, 1);
    GroupBox_About_Program->setVisible(false); // until the ECU reports a version
    return GroupBox_About_Program;
}

QWidget *AboutTab::buildTechnicBox() {
    GroupBox_About_Technic = new QGroupBox(this);
    GroupBox_About_Technic->setObjectName(QStringLiteral("GroupBox_About_Technic"));
    GroupBox_About_Technic->setFixedSize(TechnicBoxSize);
    Label_About_Technic = addLabel(GroupBox_About_Technic, "Label_About_Technic");
    composed(Label_About_Technic);
    Label_About_Technic->setWordWrap(true);
    Label_About_Technic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Placed by hand, as the box has no layout: 4 pixels stay free left, right and below, and 16
    // above for the box title.
    Label_About_Technic->setGeometry(4, 16, TechnicBoxSize.width() - 8,
                                     TechnicBoxSize.height() - 20);
    return GroupBox_About_Technic;
}

QWidget *AboutTab::buildFirmBox() {
    GroupBox_About_KestroAddress = new QGroupBox(this);
    GroupBox_About_KestroAddress->setObjectName(QStringLiteral("GroupBox_About_KestroAddress"));
    GroupBox_About_KestroAddress->setFixedSize(FirmBoxSize);
    Label_About_Text = addLabel(GroupBox_About_KestroAddress, "Label_About_Text");
    composed(Label_About_Text);
    Label_About_Text->setWordWrap(true);
    // Needs as many names in FirmLineNames as firmLines_ has places. The labels get no position
    // here; layOutBoxes() sets it.
    for (size_t i = 0; i < firmLines_.size(); ++i) {
        firmLines_[i] = addLabel(GroupBox_About_KestroAddress, FirmLineNames[i]);
        composed(firmLines_[i]);
        // Lets the user mark and copy an address or a number.
        firmLines_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return GroupBox_About_KestroAddress;
}

QWidget *AboutTab::buildHotKeys() {
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *hotKeys = new QGroupBox(box);
    hotKeys->setObjectName(QStringLiteral("GroupBox_About_HotKey"));
    auto *grid = new QGridLayout(hotKeys);
    int row = 0;
    for (const char *name : HotKeyLabels) {
        QLabel *label = addLabel(hotKeys, name);
        // The built-in text stands in until a language text replaces it.
        label->setText(Language::builtin(QString::fromLatin1(name)));
        // Fills columns of 13 from top to bottom: label 12 ends the first column, label 13 starts
        // the second at row 0, and the last of the 25, number 24, lands in row 11 of the second.
        grid->addWidget(label, row % 13, row / 13);
        ++row;
    }
    // Both names have to stay in HotKeyLabels: a search without a result gives null, which
    // composed() and applyTexts() would dereference.
    Label_About_Letter_T = hotKeys->findChild<QLabel *>(QStringLiteral("Label_About_Letter_T"));
    Label_About_Letter_R = hotKeys->findChild<QLabel *>(QStringLiteral("Label_About_Letter_R"));
    composed(Label_About_Letter_T);
    composed(Label_About_Letter_R);
    column->addWidget(hotKeys);
    auto *points = new QGroupBox(box);
    points->setObjectName(QStringLiteral("GroupBox_About_Select_CLB_Point"));
    auto *pointList = new QVBoxLayout(points);
    for (const char *name : PointKeyLabels) {
        QLabel *label = addLabel(points, name);
        label->setText(Language::builtin(QString::fromLatin1(name)));
        pointList->addWidget(label);
    }
    column->addWidget(points);
    column->addStretch();
    return box;
}

QWidget *AboutTab::buildButtons() {
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Button_About_Diagram = new QPushButton(row);
    Button_About_Diagram->setObjectName(QStringLiteral("Button_About_Diagram"));
    Button_About_Help = new QPushButton(row);
    Button_About_Help->setObjectName(QStringLiteral("Button_About_Help"));
    auto *loader = new QPushButton(row);
    loader->setObjectName(QStringLiteral("Button_HEX_Loader"));
    for (QPushButton *button : {Button_About_Diagram, Button_About_Help, loader}) {
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(Button_About_Diagram, &QPushButton::clicked, this, &AboutTab::openDiagram);
    // Passed on as this tab's own signal; showing the help is left to the receiver.
    connect(Button_About_Help, &QPushButton::clicked, this, &AboutTab::helpRequested);
    connect(loader, &QPushButton::clicked, &session().loader(), &FirmwareLoader::open);
    return row;
}

bool AboutTab::eventFilter(QObject *watched, QEvent *event) {
    // The edits only show; a click leaves the focus on the page.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit *>(watched))
        setFocus(Qt::MouseFocusReason);
    // The press is not swallowed, so the edit still gets it, for example to select text.
    return TabPage::eventFilter(watched, event);
}

QString AboutTab::modelName() const {
    return session().config().record().Program_Name;
}

void AboutTab::showEcuData() {
    // The read-outs are filled even while their group is hidden. The group appears once the
    // identification holds a program version, and nothing here hides it again, so the last values
    // stay in view after the link is lost.
    const Configuration_Class &c = session().config().record();
    Edit_About_Ver->setText(c.Program_Version);
    Edit_About_Date->setText(c.Program_Date);
    Edit_About_Work_Gas->setText(hours(c.Work_Gas));
    Edit_About_Work_Petrol->setText(hours(c.Work_Petrol));
    if (!session().ecu().connection().identification().programVersion().isEmpty())
        GroupBox_About_Program->setVisible(true);
    // The model's name is part of three texts.
    if (c.Program_Name != shownModel_)
        applyTexts();
}

void AboutTab::applyTexts() {
    Language &language = session().language();
    const Settings_Class &s = session().settings();
    // Every text lookup of this method, including those AboutTexts makes through its callback, has
    // to lie between load() and release().
    language.load();
    const QString model = modelName();
    // Remembered so that showEcuData() can tell a new model from a mere change of data and skip
    // this work.
    shownModel_ = model;
    Label_About_Letter_T->setText(
        AboutTexts::hotKeyLine(u'T', language.text(u"Label_About_Letter_T"), model));
    Label_About_Letter_R->setText(
        AboutTexts::hotKeyLine(u'R', language.text(u"Label_About_Letter_R"), model));
    // The caption is followed by two spaces and the model name in quotes.
    GroupBox_About_Program->setTitle(language.text(u"GroupBox_About_Program") +
                                     QStringLiteral("  \"") + model + u'"');
    const AboutTexts texts(s, language.isEnglish(),
                           [&language](const QString &key) { return language.text(key); });
    // Both texts are finished here as plain strings, so the labels can be set after the language
    // is released.
    QString support = texts.supportText();
    QString firm = texts.firmText();
    language.release();

    Label_About_Technic->setText(support);
    Label_About_Text->setText(firm);
    // Has to follow the new firm text, because the layout is computed from what Label_About_Text
    // holds.
    layOutBoxes();
}

// Safe to repeat: it derives visibility, title, alignment and geometry afresh from the settings.
// For the technical text only the horizontal part of the chosen alignment is used and the text
// stays at the top; when the setting yields no alignment, the present one is kept.
void AboutTab::layOutBoxes() {
    const Settings_Class &s = session().settings();
    GroupBox_About_Technic->setVisible(s.Tech_Box_Show);
    if (const auto alignment = FirmBoxLayout::alignmentOf(s.Tech_Text_Align))
        Label_About_Technic->setAlignment((*alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    GroupBox_About_KestroAddress->setVisible(s.Firm_Box_Show);
    GroupBox_About_KestroAddress->setTitle(s.Firm_Box_Name);
    const FirmBoxLayout::Result layout =
        FirmBoxLayout::compute(s, Label_About_Text->text(), FirmBoxSize);
    // A hidden item still takes its text but keeps its old geometry. An item without an alignment
    // of its own leaves the label's as it is.
    const auto place = [](QLabel *label, const FirmBoxLayout::Item &item, const QString &text) {
        label->setText(text);
        label->setVisible(item.visible);
        if (!item.visible)
            return;
        label->setGeometry(item.geometry);
        if (item.alignment)
            label->setAlignment(*item.alignment);
    };
    // The label's own text is handed back to it; only visibility, place and alignment can change
    // here.
    place(Label_About_Text, layout.text, Label_About_Text->text());
    const QString lines[] = {s.Firm_Address_Data, s.Firm_Phone_Data, s.Firm_eMail_Data,
                             s.Firm_Site_Data};
    for (size_t i = 0; i < firmLines_.size(); ++i)
        place(firmLines_[i], layout.lines[i], lines[i]);
}

void AboutTab::openDiagram() {
    const Settings_Class &s = session().settings();
    const QString folder = session().app().languageDir();
    // The candidates are tried in the order given and the first existing file is opened. Only when
    // none exists is the user asked.
    for (const QString &path : AboutTexts::diagramCandidates(folder, modelName(), s.Language)) {
        if (QFile::exists(path)) {
            emit documentRequested(path);
            return;
        }
    }
    // Built on first need and kept for later calls. The signal is connected inside this block, so
    // one choice gives one request however often the dialog is opened.
    if (!diagramDialog_) {
        diagramDialog_ = new QFileDialog(this);
        diagramDialog_->setObjectName(QStringLiteral("OpenDialog_Diagram"));
        diagramDialog_->setFileMode(QFileDialog::ExistingFile);
        diagramDialog_->setNameFilters(
            {QStringLiteral("Scheme (Diagram) files (*.jpg)"), QStringLiteral("All files (*)")});
        connect(diagramDialog_, &QFileDialog::fileSelected, this, &AboutTab::documentRequested);
    }
    // Set on each call, so the dialog starts in the language folder again even if the user browsed
    // elsewhere last time.
    diagramDialog_->setDirectory(folder);
    // Returns at once; the chosen file arrives later through fileSelected, and a cancelled dialog
    // requests nothing.
    diagramDialog_->open();
}
