/*
 * Puts the file service's overwrite question to the user in a box that does not block, and hands a
 * Yes back to the service through overwriteConfirmed.
 */
#include "config/ChangedFileQuestion.h"

#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Language.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

ChangedFileQuestion::ChangedFileQuestion(KestroSession &session, QWidget &window)
    : QObject(&window)
    , m_session(session)
    , m_window(window) {
    connect(&session.configFiles(), &ConfigFileService::overwriteQuestion, this,
            &ChangedFileQuestion::ask);
}

void ChangedFileQuestion::ask(const QString &path) {
    const QString name = QStringLiteral("MessageBox_CFG_Changed_Elsewhere");
    // The box itself is the record of a pending question: it is found by object name, and a
    // repeated request while it is visible is dropped.
    const QMessageBox *asking = m_window.findChild<QMessageBox *>(name);
    if (asking && asking->isVisible())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, m_window.windowTitle(),
                                QDir::toNativeSeparators(path) + QLatin1Char(' ') +
                                    m_session.language().text(u"Error_CFG_Changed_Elsewhere"),
                                QMessageBox::Yes | QMessageBox::No, &m_window);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    ConfigFileService &files = m_session.configFiles();
    // The service is the connection's context, so the lambda cannot run with a dangling reference
    // after the service is destroyed.
    connect(box, &QMessageBox::finished, &files, [&files](int result) {
        if (result == QMessageBox::Yes)
            files.overwriteConfirmed();
    });
    box->open();
}
