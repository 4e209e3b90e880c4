/*
 * Puts the questions of the session's OverwriteQuestion on the screen and hands the user's reply
 * back to it. The questionWanted signal opens a Yes/No box, and otherNameWanted opens a save
 * dialog. Both methods return at once, since open() does not wait; the reply travels through the
 * finished signal to answer() or otherNameChosen().
 */
#include "config/OverwriteQuestionView.h"

#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The box's top-left corner from the main window's, by the window's size setting.
constexpr QPoint FullScreenOffset(400, 420);
constexpr QPoint WindowedOffset(200, 220);
} // namespace

OverwriteQuestionView::OverwriteQuestionView(KestroSession &session, TForm_KestroGAS &window)
    : QObject(&window)
    , m_session(session)
    , m_window(window)
    , m_question(session.configFiles().overwrite()) {
    connect(&m_question, &OverwriteQuestion::questionWanted, this, &OverwriteQuestionView::ask);
    connect(&m_question, &OverwriteQuestion::otherNameWanted, this,
            &OverwriteQuestionView::chooseOtherName);
}

void OverwriteQuestionView::ask(const QString &path) {
    Language &language = m_session.language();
    const QString text =
        QDir::toNativeSeparators(path) + u' ' + language.text(QStringLiteral("Error_OverWrite"));
    auto *box = new QMessageBox(QMessageBox::Warning, m_window.windowTitle(), text,
                                QMessageBox::Yes | QMessageBox::No, &m_window);
    box->setObjectName(QStringLiteral("MessageBox_CFG_OverWrite"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Yes)->setText(language.text(QStringLiteral("Error_Yes")));
    box->button(QMessageBox::Yes)->setObjectName(QStringLiteral("Button_OverWrite_Yes"));
    box->button(QMessageBox::No)->setText(language.text(QStringLiteral("Error_No")));
    box->button(QMessageBox::No)->setObjectName(QStringLiteral("Button_OverWrite_No"));
    // Escape or the close icon is No: the other car's file is never replaced unasked.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    // With the main window at (100, 50) and Full_Screen set, the box goes to (500, 470).
    box->move(m_window.pos() +
              (m_session.settings().Full_Screen ? FullScreenOffset : WindowedOffset));
    // finished comes however the user closes the box, and WA_DeleteOnClose frees it only after
    // that, so clickedButton() can still be read here.
    connect(box, &QMessageBox::finished, this, [this, box](int) {
        m_question.answer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
}

// Offers the folder and name that saveDialogStart() proposes. A cancelled dialog is reported as
// well, as an empty name, so the question hears of either result.
void OverwriteQuestionView::chooseOtherName() {
    const ConfigFileService::DialogStart start = m_session.configFiles().saveDialogStart();
    auto *dialog = new QFileDialog(&m_window, QString(), start.folder,
                                   QStringLiteral("configuration files (*.cfg)"));
    dialog->setObjectName(QStringLiteral("SaveDialog_Configuration"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets one: petrol becomes petrol.cfg.
    dialog->setDefaultSuffix(QStringLiteral("cfg"));
    // A name that is another car's file again is asked about by the question itself.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!start.fileName.isEmpty())
        dialog->selectFile(start.fileName);
    // selectedFiles() can hold an entry even after a cancel, for instance the preselected name, so
    // the dialog's result is tested along with the list.
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        m_question.otherNameChosen(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first()
                                                                                    : QString());
    });
    dialog->open();
}
