/*
 * Builds the car and owner pages and keeps their editors in step with the configuration record and
 * the file service. Typing goes straight to the model or, for the car number, to the file service;
 * their change signals come back into refresh, which rewrites only what differs. The car number
 * text also decides whether the other client fields are enabled. Programmatic updates must not be
 * taken for typing, which the choice of signals and the m_refreshing flag ensure.
 */
#include "setup/StepByStepClientFields.h"

#include "config/CarNumberRule.h"
#include "config/ConfigFieldTable.h"
#include "config/ConfigGroups.h"
#include "config/ConfigModel.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "setup/StepByStep.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Both pages must come without a layout, as one is installed on each here. The object belongs to
// the car page but also holds pointers into the owner page, so both pages must live as long as it
// is used.
StepByStepClientFields::StepByStepClientFields(KestroSession &session, QWidget &carPage,
                                               QWidget &ownerPage)
    : QObject(&carPage)
    , m_session(session) {
    auto *car = new QFormLayout(&carPage);
    m_injectors = new QLabel(&carPage);
    m_injectors->setObjectName(QStringLiteral("Label_SBS_Car_Injectors"));
    car->addRow(m_injectors);
    // Without a field key the editor is not tied to the record and stays out of m_clientFields, so
    // it remains usable while the others are disabled.
    m_carNum = addText(car, "Edit_SBS_Car_Num", "Label_CFG_Car_Num", nullptr);
    m_carFile = new QLabel(&carPage);
    m_carFile->setObjectName(QStringLiteral("Label_SBS_Car_File"));
    car->addRow(QString(), m_carFile);
    addText(car, "Edit_SBS_Car_Model", "Label_CFG_Car_Model", "Car_Model");
    addText(car, "Edit_SBS_Car_Engine", "Label_CFG_Car_Engine", "Car_Engine");
    addText(car, "Edit_SBS_Car_Date_Mounting", "Label_CFG_Car_Date_Mounting", "Date_Mounting");
    m_dateCurrent = new QLabel(&carPage);
    m_dateCurrent->setObjectName(QStringLiteral("Label_SBS_Car_Date_Current"));
    car->addRow(m_dateCurrent);
    m_dateSave = new QLabel(&carPage);
    m_dateSave->setObjectName(QStringLiteral("Label_SBS_Car_Date_Save"));
    car->addRow(m_dateSave);
    m_clientFields.push_back(m_dateSave);

    auto *page3 = new QVBoxLayout(&ownerPage);
    auto *owner = new QGroupBox(&ownerPage);
    owner->setObjectName(QStringLiteral("GroupBox_SBS_Owner"));
    page3->addWidget(owner);
    auto *ownerForm = new QFormLayout(owner);
    addText(ownerForm, "Edit_SBS_Owner_Name", "Label_CFG_Owner_Name", "User_Name");
    addText(ownerForm, "Edit_SBS_Owner_Phone", "Label_CFG_Owner_Phone", "User_Phone");
    addText(ownerForm, "Edit_SBS_Owner_Address", "Label_CFG_Owner_Address", "User_Address");
    auto *comments = new QGroupBox(&ownerPage);
    comments->setObjectName(QStringLiteral("GroupBox_SBS_Comments"));
    page3->addWidget(comments);
    auto *commentsLayout = new QVBoxLayout(comments);
    m_comments = new QPlainTextEdit(comments);
    m_comments->setObjectName(QStringLiteral("Memo_SBS_Comments"));
    // Tab moves on to the next control instead of being typed into the comments.
    m_comments->setTabChangesFocus(true);
    m_comments->setMaximumHeight(90);
    commentsLayout->addWidget(m_comments);
    m_clientFields.push_back(m_comments);

    ConfigFileService &files = session.configFiles();
    // textEdited reports user typing only, so the setText in showCarNumber does not come back
    // here.
    connect(m_carNum, &QLineEdit::textEdited, &files, &ConfigFileService::setCarNumberText);
    connect(&files, &ConfigFileService::carNumberChanged, this, &StepByStepClientFields::refresh);
    // A save needs only the labels renewed, among them the saved date.
    connect(&files, &ConfigFileService::saved, this, &StepByStepClientFields::showLabels);
    connect(&session.config().model(), &ConfigModel::changed, this,
            &StepByStepClientFields::refresh);
    // Unlike textEdited, textChanged also fires for setPlainText. Without the flag, refresh would
    // write the displayed comments back into the record.
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] {
        if (m_refreshing)
            return;
        m_session.config().model().set(&Configuration_Class::Car_Comments,
                                       ConfigGroups::commentsFromMemo(m_comments->toPlainText()));
    });
    applyTexts();
    refresh();
}

QLineEdit *StepByStepClientFields::addText(QFormLayout *form, const char *name,
                                           const char *captionKey, const char *fieldKey) {
    QWidget *parent = form->parentWidget();
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    auto *caption = new QLabel(parent);
    // The caption's name is derived from the editor's: "Edit_SBS_Car_Num" gives
    // "Label_SBS_Car_Num".
    caption->setObjectName(
        QString::fromLatin1(name).replace(QLatin1String("Edit_"), QLatin1String("Label_")));
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    m_captions.emplace_back(caption, QLatin1String(captionKey));
    if (!fieldKey)
        return edit;
    // Editor and caption are listed together so that both are greyed out at once.
    m_clientFields.push_back(edit);
    m_clientFields.push_back(caption);
    const QString key = QLatin1String(fieldKey);
    m_texts.emplace_back(edit, key);
    // The same path as the tab's editor: into the record, out with the next write or save.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &value) {
        // The result of find is used unchecked here and in refresh, so a field key passed to
        // addText must exist in the table.
        m_session.config().model().setValue(*ConfigFieldTable::find(key), value);
    });
    return edit;
}

void StepByStepClientFields::applyTexts() {
    const Language &language = m_session.language();
    for (const auto &[caption, key] : m_captions)
        caption->setText(language.text(key));
    // Two steps up from the memo: first its group box, then the owner page.
    QWidget *page3 = m_comments->parentWidget()->parentWidget();
    if (auto *owner = page3->findChild<QGroupBox *>(QStringLiteral("GroupBox_SBS_Owner")))
        owner->setTitle(language.text(u"GroupBox_CFG_Owner"));
    if (auto *comments = page3->findChild<QGroupBox *>(QStringLiteral("GroupBox_SBS_Comments")))
        comments->setTitle(language.text(u"GroupBox_CFG_Comments"));
    // Today's date is read here only, so it stays as shown until the texts are applied again.
    m_dateCurrent->setText(language.text(u"Label_CFG_Car_Date_Current") + QStringLiteral(" : ") +
                           QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    showLabels();
    showCarNumber();
}

void StepByStepClientFields::refresh() {
    m_refreshing = true;
    const Configuration_Class &c = m_session.config().record();
    for (const auto &[edit, key] : m_texts) {
        const QString value = ConfigFieldTable::find(key)->value(c).toString();
        // Typing reaches this point through the model's change signal. Setting an equal text again
        // would move the cursor to the end and drop the undo history.
        if (edit->text() != value)
            edit->setText(value);
    }
    QString shown = ConfigGroups::commentsForDisplay(c.Car_Comments);
    // The editor returns line breaks as "\n" alone. With "\r\n" left in, the comparison below
    // would differ each time and reset the memo while the user types.
    shown.remove(QLatin1Char('\r'));
    if (m_comments->toPlainText() != shown)
        m_comments->setPlainText(shown);
    showCarNumber();
    showLabels();
    m_refreshing = false;
}

void StepByStepClientFields::showCarNumber() {
    const ConfigFileService &files = m_session.configFiles();
    // The file service holds the valid text; it is written back only if it differs, which spares
    // the cursor during typing.
    if (m_carNum->text() != files.carNumberText())
        m_carNum->setText(files.carNumberText());
    m_carFile->setVisible(files.fileState() != CarNumberRule::FileState::Hidden);
    m_carFile->setText(files.fileStateText());
    // The colour number is padded to six hex digits, as a style sheet needs: 255 becomes
    // "#0000ff".
    m_carFile->setStyleSheet(
        QStringLiteral("color: #%1;")
            .arg(CarNumberRule::labelColour(files.fileState()), 6, 16, QLatin1Char('0')));
    // Done on each pass because the number shown may have become empty or been filled in.
    enableFields();
}

// Both values are read from the record at the time of the call, so this must run again after a
// change or a save.
void StepByStepClientFields::showLabels() {
    const Language &language = m_session.language();
    const Configuration_Class &c = m_session.config().record();
    m_injectors->setText(language.text(u"Label_CFG_Car_Injectors") + QStringLiteral(" : ") +
                         c.Inject_Type);
    m_dateSave->setText(language.text(u"Label_CFG_Car_Date_Save") + QStringLiteral(" : ") +
                        c.Date_Save);
}

// The rule itself lies in StepByStep; here its answer goes to every listed widget, including the
// memo and the saved-date label.
void StepByStepClientFields::enableFields() {
    const bool on = StepByStep::clientFieldsEnabled(m_session.configFiles().carNumberText());
    for (QWidget *w : m_clientFields)
        w->setEnabled(on);
}
