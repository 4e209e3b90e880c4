/*
 * Runs the password dialog as four stacked pages: set, check, warning and result. fillFromBlock()
 * copies EcuPassword's block into the editors, composed() turns the editors back into a block, and
 * the button handlers pass the outcome to EcuPassword and PasswordChannel, asking for confirmation
 * before a change. showMode() selects the page; the result page closes the window by timer, and
 * closing emits closed(). An event filter on the editors moves the focus, limits the notes and
 * keeps the free-symbol counter up to date.
 */
#include "password/TForm_PSW.h"

#include "session/PasswordChannel.h"
#include "shell/TabOrder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// addWidget() appends, so the order of the panel() calls in buildControls() fixes the page indexes
// 0 to 3 that showMode() uses as plain numbers. Insert a new page at the end or renumber them
// there.
QWidget *panel(const char *name, QStackedWidget *stack) {
    auto *w = new QWidget(stack);
    w->setObjectName(QLatin1String(name));
    stack->addWidget(w);
    return w;
}

// Returns the widget with its own type, so creation, naming and assignment fit in one expression.
// The names matter: applyTexts() finds some labels only by them.
template <typename T> T *named(T *widget, const char *name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// open() returns at once, so code after a call to this runs before the user has answered; whatever
// depends on Yes belongs in the callback. Both the box and the connection are tied to the window
// asked over, so the callback cannot run once that window is gone.
void askYesNo(QWidget *over, std::function<void()> yes) {
    auto *box =
        new QMessageBox(QMessageBox::Warning, over->windowTitle(), QObject::tr("Are you sure"),
                        QMessageBox::Yes | QMessageBox::No, over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, over, [yes](int result) {
        if (result == QMessageBox::Yes)
            yes();
    });
    box->open();
}

} // namespace

TForm_PSW::TForm_PSW(PasswordChannel &channel, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_channel(channel)
    , m_password(channel.password())
    , m_confirm(askYesNo) {
    setObjectName(QStringLiteral("Form_PSW"));
    TabOrder::follow(this);
    buildControls();
    Timer_PSW_OK.setObjectName(QStringLiteral("Timer_PSW_OK"));
    Timer_PSW_OK.setSingleShot(true);
    Timer_PSW_OK.setInterval(ResultMs);
    connect(&Timer_PSW_OK, &QTimer::timeout, this, &QWidget::close);
    connect(&m_password, &EcuPassword::blockChanged, this, &TForm_PSW::fillFromBlock);
    // Both calls use the controls without null checks, so they must come after buildControls().
    applyTexts();
    fillFromBlock();
}

// Falls back to the English text when no lookup is set or the lookup has nothing for the key. This
// lets the constructor fill in captions before setTextLookup() is called.
QString TForm_PSW::text(const char *key, const char *english) const {
    const QString t = m_text ? m_text(QLatin1String(key)) : QString();
    return t.isEmpty() ? QLatin1String(english) : t;
}

void TForm_PSW::setTextLookup(TextLookup lookup) {
    m_text = std::move(lookup);
    applyTexts();
}

void TForm_PSW::buildControls() {
    auto *layout = new QVBoxLayout(this);
    m_panels = new QStackedWidget(this);
    layout->addWidget(m_panels);

    QWidget *set = panel("Panel_PSW_Set", m_panels);
    auto *form = new QFormLayout(set);
    Edit_PSW_pass1 = named(new QLineEdit(set), "Edit_PSW_pass1");
    Edit_PSW_pass2 = named(new QLineEdit(set), "Edit_PSW_pass2");
    for (QLineEdit *e : {Edit_PSW_pass1, Edit_PSW_pass2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(PasswordBlock::PasswordMax);
    }
    Edit_PSW_Name = named(new QLineEdit(set), "Edit_PSW_Name");
    Edit_PSW_Phone = named(new QLineEdit(set), "Edit_PSW_Phone");
    Memo_PSW_Comm = named(new QPlainTextEdit(set), "Memo_PSW_Comm");
    Label_PSW_Date_Set = named(new QLabel(set), "Label_PSW_Date_Set");
    Label_PSW_Cnt = named(new QLabel(set), "Label_PSW_Cnt");
    Button_PSW_Set = named(new QPushButton(set), "Button_PSW_Set");
    Button_PSW_Clr = named(new QPushButton(set), "Button_PSW_Clr");
    form->addRow(named(new QLabel(set), "Label_PSW_pass1"), Edit_PSW_pass1);
    form->addRow(named(new QLabel(set), "Label_PSW_pass2"), Edit_PSW_pass2);
    form->addRow(named(new QLabel(set), "Label_PSW_Date"), Label_PSW_Date_Set);
    form->addRow(named(new QLabel(set), "Label_PSW_Name"), Edit_PSW_Name);
    form->addRow(named(new QLabel(set), "Label_PSW_Phone"), Edit_PSW_Phone);
    form->addRow(named(new QLabel(set), "Label_PSW_Comm"), Memo_PSW_Comm);
    form->addRow(Label_PSW_Cnt);
    form->addRow(Button_PSW_Clr, Button_PSW_Set);

    QWidget *check = panel("Panel_PSW_Check", m_panels);
    auto *checkLayout = new QVBoxLayout(check);
    Label_PSW_Input = named(new QLabel(check), "Label_PSW_Input");
    Memo_PSW = named(new QPlainTextEdit(check), "Memo_PSW");
    Memo_PSW->setReadOnly(true);
    Edit_PSW_Input = named(new QLineEdit(check), "Edit_PSW_Input");
    Edit_PSW_Input->setEchoMode(QLineEdit::Password);
    Edit_PSW_Input->setMaxLength(PasswordBlock::PasswordMax);
    CheckBox_PSW_Save = named(new QCheckBox(check), "CheckBox_PSW_Save");
    CheckBox_PSW_Save->setChecked(true);
    Button_PSW_Check = named(new QPushButton(check), "Button_PSW_Check");
    Button_PSW_Default = named(new QPushButton(check), "Button_PSW_Default");
    for (QWidget *w :
         std::initializer_list<QWidget *>{Label_PSW_Input, Memo_PSW, Edit_PSW_Input,
                                          CheckBox_PSW_Save, Button_PSW_Check, Button_PSW_Default})
        checkLayout->addWidget(w);

    QWidget *warning = panel("Panel_PSW_Warning", m_panels);
    auto *warningLayout = new QVBoxLayout(warning);
    Label_PSW_Warning = named(new QLabel(warning), "Label_PSW_Warning");
    Button_PSW_Cancel = named(new QPushButton(warning), "Button_PSW_Cancel");
    Button_PSW_Setting = named(new QPushButton(warning), "Button_PSW_Setting");
    for (QWidget *w :
         std::initializer_list<QWidget *>{Label_PSW_Warning, Button_PSW_Cancel, Button_PSW_Setting})
        warningLayout->addWidget(w);

    QWidget *ok = panel("Panel_PSW_Ok", m_panels);
    auto *okLayout = new QVBoxLayout(ok);
    Label_PSW_Ok = named(new QLabel(ok), "Label_PSW_Ok");
    okLayout->addWidget(Label_PSW_Ok);

    // textChanged also fires when code changes the text, so fillFromBlock() and onSetting() run
    // these slots too. The counter then shows the field changed last, until another one gets the
    // focus.
    for (QLineEdit *e : {Edit_PSW_pass1, Edit_PSW_pass2, Edit_PSW_Name, Edit_PSW_Phone})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            refreshSetButton();
            refreshCounter(e);
        });
    connect(Memo_PSW_Comm, &QPlainTextEdit::textChanged, this, [this] {
        refreshSetButton();
        refreshCounter(Memo_PSW_Comm);
    });
    for (QWidget *w :
         std::initializer_list<QWidget *>{Edit_PSW_pass1, Edit_PSW_pass2, Edit_PSW_Name,
                                          Edit_PSW_Phone, Memo_PSW_Comm, Edit_PSW_Input})
        w->installEventFilter(this);
    connect(Button_PSW_Check, &QPushButton::clicked, this, &TForm_PSW::onCheck);
    connect(Edit_PSW_Input, &QLineEdit::returnPressed, this, &TForm_PSW::onCheck);
    connect(Button_PSW_Set, &QPushButton::clicked, this, &TForm_PSW::onEstablish);
    connect(Button_PSW_Clr, &QPushButton::clicked, this, &TForm_PSW::onDelete);
    connect(Button_PSW_Default, &QPushButton::clicked, this, &TForm_PSW::onDefault);
    connect(Button_PSW_Setting, &QPushButton::clicked, this, &TForm_PSW::onSetting);
    connect(Button_PSW_Cancel, &QPushButton::clicked, this, &QWidget::close);
}

void TForm_PSW::applyTexts() {
    setWindowTitle(text("Form_PSW", "Setting password and control"));
    // These captions have no member pointer, so they are found by object name; a name that matches
    // no label is skipped silently.
    const auto label = [this](const char *name, const char *english) {
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setText(text(name, english));
    };
    label("Label_PSW_pass1", "Password");
    label("Label_PSW_pass2", "Repeat password");
    label("Label_PSW_Date", "Date of setting");
    label("Label_PSW_Name", "By setting");
    label("Label_PSW_Phone", "Phone");
    label("Label_PSW_Comm", "Comments");
    Label_PSW_Input->setText(text("Label_PSW_Input", "Enter password"));
    Label_PSW_Warning->setText(
        text("Label_PSW_Warning", "The password is not installed or removed"));
    CheckBox_PSW_Save->setText(text("Label_PSW_Save", "Remember the password in your computer"));
    Button_PSW_Set->setText(text("Button_PSW_Set", "Establish"));
    Button_PSW_Clr->setText(text("Button_PSW_Clr", "Delete"));
    Button_PSW_Check->setText(text("Button_PSW_Check", "Check"));
    Button_PSW_Default->setText(
        text("Button_PSW_Default", "Reset your password and set to factory settings"));
    Button_PSW_Cancel->setText(text("Cancel", "Cancel"));
    Button_PSW_Setting->setText(text("Button_PSW_Setting", "Setting"));
}

// The ECU's block into the editors; the password itself only once it is known to the user.
void TForm_PSW::fillFromBlock() {
    const PasswordBlock &b = m_password.block();
    const bool known = !m_password.locked();
    // While locked, both password editors are emptied but the notes are still shown, so the user
    // can see who set the password. onCheck() calls this again after a correct entry to fill in
    // the password.
    Edit_PSW_pass1->setText(known ? b.password : QString());
    Edit_PSW_pass2->setText(known ? b.password : QString());
    Edit_PSW_Name->setText(b.name);
    Edit_PSW_Phone->setText(b.phone);
    Memo_PSW_Comm->setPlainText(b.comments);
    m_date = b.date;
    Label_PSW_Date_Set->setText(m_date);
    // The read-only summary on the check page takes one line for each filled note: a block with
    // only a name and a phone gives two lines, and an empty block gives none.
    QStringList lines;
    if (!b.date.isEmpty())
        lines << text("Label_PSW_Date", "Date of setting") + QStringLiteral(" : ") + b.date;
    if (!b.name.isEmpty())
        lines << text("Label_PSW_Name", "By setting") + QStringLiteral(" : ") + b.name;
    if (!b.phone.isEmpty())
        lines << text("Label_PSW_Phone", "Phone") + QStringLiteral(" : ") + b.phone;
    if (!b.comments.isEmpty())
        lines << text("Label_PSW_Comm", "Comments") + QStringLiteral(" : ") + b.comments;
    Memo_PSW->setPlainText(lines.join(u'\n'));
    // Setting an editor to the text it already holds emits no textChanged, so the button state is
    // worked out here as well.
    refreshSetButton();
}

// The date comes from m_date, since its label is only for display. Line breaks become CR LF, so
// each takes two characters of the block: "a", a break and "b" are three characters in the editor
// but four here. Count note space from this block, not from the editor's text.
PasswordBlock TForm_PSW::composed() const {
    return {Edit_PSW_pass1->text(), m_date, Edit_PSW_Name->text(), Edit_PSW_Phone->text(),
            Memo_PSW_Comm->toPlainText().replace(u'\n', QStringLiteral("\r\n"))};
}

void TForm_PSW::refreshSetButton() {
    const PasswordBlock block = composed();
    // Two empty password fields are equal, so the comparison alone is not enough;
    // isValidPassword() decides whether the content will do, and isEncodable() covers the block as
    // a whole.
    Button_PSW_Set->setEnabled(Edit_PSW_pass1->text() == Edit_PSW_pass2->text() &&
                               PasswordBlock::isValidPassword(block.password) &&
                               block.isEncodable());
}

void TForm_PSW::refreshCounter(QWidget *field) {
    int remaining = 0;
    // The cast gives null for the comments, which then match no password editor and take the else
    // branch. A password field counts down from its own limit, while name, phone and comments draw
    // on one shared budget: a character typed in the name also lowers what is left for the
    // comments.
    if (auto *edit = qobject_cast<QLineEdit *>(field);
        edit == Edit_PSW_pass1 || edit == Edit_PSW_pass2 || field == Edit_PSW_Input)
        remaining =
            PasswordBlock::PasswordMax - int(qobject_cast<QLineEdit *>(field)->text().size());
    else
        remaining = PasswordBlock::NoteShared - composed().noteUsed();
    Label_PSW_Cnt->setText(text("Label_PSW_Prompt", "Remaining free symbols") +
                           QStringLiteral(" : ") + QString::number(remaining));
}

bool TForm_PSW::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn)
        refreshCounter(qobject_cast<QWidget *>(watched));
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A note field that is full takes no more characters.
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint();
        // Only printable keys are checked, so Backspace, arrows and shortcuts still work in a full
        // note. The 1 added is the character about to arrive: with one place left the key passes,
        // with none left it is swallowed.
        if (typing &&
            (watched == Edit_PSW_Name || watched == Edit_PSW_Phone || watched == Memo_PSW_Comm)) {
            if (composed().noteUsed() + 1 > PasswordBlock::NoteShared)
                return true;
            // The slash is refused in the name and phone but accepted in the comments.
            if (key->text() == QStringLiteral("/") && watched != Memo_PSW_Comm)
                return true;
        }
        // Enter or Down to the next field, Up to the previous; comments keep their Enter.
        const QList<QWidget *> order{Edit_PSW_pass1, Edit_PSW_pass2, Edit_PSW_Name, Edit_PSW_Phone,
                                     Memo_PSW_Comm};
        // Gives -1 for Edit_PSW_Input, which is filtered too but has no place in this order. Its
        // Enter therefore passes through and reaches onCheck() by way of returnPressed.
        const int at = int(order.indexOf(qobject_cast<QWidget *>(watched)));
        const bool next = key->key() == Qt::Key_Down ||
                          ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           watched != Memo_PSW_Comm);
        // For the comments at is 4, and 4 + 1 is not below 5, so Down stays an ordinary cursor key
        // there. Up has no such exception and leaves the comments for the phone from whichever
        // line the cursor is on.
        if (at >= 0 && next && at + 1 < order.size()) {
            // The repeat field holds the focus until both entries match: "abc" and "abd" keep the
            // user here on Enter or Down. The key is still swallowed, and Up can go back to
            // correct the first entry.
            if (at == 1 && Edit_PSW_pass1->text() != Edit_PSW_pass2->text())
                return true;
            order[at + 1]->setFocus();
            return true;
        }
        if (at > 0 && key->key() == Qt::Key_Up) {
            order[at - 1]->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_PSW::showMode(EcuPassword::Mode mode) {
    m_mode = mode;
    // Stops a pending close from an earlier result page; otherwise it would shut the page now
    // being opened.
    Timer_PSW_OK.stop();
    switch (mode) {
    case EcuPassword::Mode::Set:
        m_panels->setCurrentIndex(0);
        break;
    case EcuPassword::Mode::Check:
        // Undoes what a failed onCheck() left behind: the red prompt and its "Incorrect password"
        // text.
        Edit_PSW_Input->clear();
        Label_PSW_Input->setText(text("Label_PSW_Input", "Enter password"));
        Label_PSW_Input->setStyleSheet(QStringLiteral("color: blue"));
        m_panels->setCurrentIndex(1);
        Edit_PSW_Input->setFocus();
        break;
    case EcuPassword::Mode::Warning:
        m_panels->setCurrentIndex(2);
        break;
    case EcuPassword::Mode::Result:
        m_panels->setCurrentIndex(3);
        Timer_PSW_OK.start();
        break;
    }
    show();
    raise();
}

void TForm_PSW::open() {
    if (m_password.locked())
        showMode(EcuPassword::Mode::Check);
    else
        showMode(m_password.block().hasPassword() ? EcuPassword::Mode::Set
                                                  : EcuPassword::Mode::Warning);
}

// Takes finished text, not a lookup key, so callers translate with text() first.
void TForm_PSW::showResult(const QString &message) {
    Label_PSW_Ok->setText(message);
    showMode(EcuPassword::Mode::Result);
}

void TForm_PSW::onCheck() {
    if (m_password.check(Edit_PSW_Input->text(), CheckBox_PSW_Save->isChecked())) {
        Edit_PSW_Input->clear();
        fillFromBlock();
        showResult(text("Label_PSW_Ok", "Correct password"));
        return;
    }
    // A wrong entry keeps the check page open for another try. The prompt itself carries the
    // error, until a correct entry or the next showMode() for this page.
    Edit_PSW_Input->clear();
    Label_PSW_Input->setStyleSheet(QStringLiteral("color: red"));
    Label_PSW_Input->setText(text("Label_PSW_Incorrect", "Incorrect password") + u' ' +
                             text("Label_PSW_Recom1", ""));
}

void TForm_PSW::onEstablish() {
    m_confirm(this, [this] {
        // The editors are read when Yes is pressed, not when the button was clicked, so the block
        // holds what they contain at that moment.
        PasswordBlock block = composed();
        // A date taken over from the ECU's block is kept, so changing a password under an existing
        // date does not renew it; only an empty one becomes today.
        if (block.date.isEmpty())
            block.date = PasswordBlock::today();
        // A refused block ends here: no message, no write request, and the set page stays open
        // with its entries.
        if (!m_password.establish(block))
            return;
        showResult(text("Label_PSW_Set", "Password establish"));
        m_channel.requestPasswordWrite();
    });
}

void TForm_PSW::onDelete() {
    m_confirm(this, [this] {
        // The password state changes first and the write is requested last, the same order as in
        // onEstablish().
        m_password.remove();
        showResult(text("Label_PSW_Clr", "Password canceled"));
        m_channel.requestPasswordWrite();
    });
}

void TForm_PSW::onDefault() {
    m_confirm(this, [this] {
        // The channel handles the clearing and the reset in one call, so there is no separate
        // write request as in the other two actions.
        m_channel.clearAndDefault();
        showResult(text("Label_PSW_Def", "Password canceled and set to factory settings"));
    });
}

// Starts a new password from the warning page with empty fields. m_date is set to today, so
// composed() already carries a date and onEstablish() has none to add.
void TForm_PSW::onSetting() {
    showMode(EcuPassword::Mode::Set);
    for (QLineEdit *e : {Edit_PSW_pass1, Edit_PSW_pass2, Edit_PSW_Name, Edit_PSW_Phone})
        e->clear();
    Memo_PSW_Comm->clear();
    m_date = PasswordBlock::today();
    Label_PSW_Date_Set->setText(m_date);
    Edit_PSW_pass1->setFocus();
    // Clearing fields that were already empty emits no textChanged, so the button is disabled
    // directly instead of relying on refreshSetButton().
    Button_PSW_Set->setEnabled(false);
}

void TForm_PSW::closeEvent(QCloseEvent *event) {
    // Closing the result page by hand must cancel its timer, or the timeout would call close()
    // once more.
    Timer_PSW_OK.stop();
    QWidget::closeEvent(event);
    // Sent from inside the close event, before Qt hides the window, so a connected slot may still
    // find it visible.
    emit closed();
}
