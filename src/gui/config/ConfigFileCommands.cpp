/*
 * Connects the file controls of two tabs to the session's file service, which keeps the car
 * number, the file state and the folders the dialogs start in. A click opens a dialog that does
 * not block, and the chosen path goes straight from the dialog's signal to the service. Results
 * come back as signals from the service, the model and the transfer, and these redraw the car
 * number, its state label and the save date.
 */
#include "config/ConfigFileCommands.h"

#include "config/ConfigTransfer.h"
#include "config/Configuration_Class.h"
#include "session/ConfigChannel.h"
#include "session/ConfigFileService.h"
#include "session/KestroSession.h"
#include "settings/Language.h"
#include "settings/Settings_Class.h"
#include "shell/TForm_KestroGAS.h"
#include "shell/TabPage.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString Filter = QStringLiteral("configuration files (*.cfg)");

// Gives null when the page has no such control, which is the sign for the callers to create one.
template <typename W> W *existing(QWidget *page, const char *name) {
    return page->findChild<W *>(QLatin1String(name));
}
} // namespace

ConfigFileCommands::ConfigFileCommands(KestroSession &session, TForm_KestroGAS &window)
    : QObject(&window)
    , session_(session)
    , files_(session.configFiles())
    , window_(window) {
    // Comes first because the display methods below use the three control pointers without a null
    // test.
    createControls();
    // A function is handed over instead of a value, so the open page is read when the service asks
    // and not frozen at start-up.
    files_.setActiveTab([this] {
        switch (window_.currentPage()) {
        case ConfigurationPage:
            return ConfigFile::Tab::Configuration;
        case CalibrationPage:
            return ConfigFile::Tab::Calibration;
        default:
            return ConfigFile::Tab::Other;
        }
    });
    connect(&files_, &ConfigFileService::carNumberChanged, this,
            &ConfigFileCommands::showCarNumber);
    connect(&files_, &ConfigFileService::saved, this, [this] {
        showDateSave();
        files_.refreshFileState();
    });
    ConfigChannel &config = session_.config();
    connect(&config.model(), &ConfigModel::recordReplaced, this, [this] {
        showDateSave();
        files_.refreshFileState();
    });
    // The two signals can share one loop only while they have the same signature, since the list
    // needs a single pointer type.
    for (auto signal : {&ConfigTransfer::carNumberDecoded, &ConfigTransfer::carNumberChanged})
        connect(&config.transfer(), signal, this, [this] { files_.refreshFileState(); });
    // The editor starts on the remembered file's car number.
    files_.showRememberedFile();
    showDateSave();
}

// A button found on the page keeps its own place and text; position and caption apply only to one
// created here. The caption is used when the language has no text under the button's name.
QPushButton *ConfigFileCommands::button(QWidget *page, const char *name, const QString &caption,
                                        int x, int y) {
    auto *b = existing<QPushButton>(page, name);
    if (!b) {
        b = new QPushButton(page);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 90, 28);
        const QString text = session_.language().text(QString::fromLatin1(name));
        b->setText(text.isEmpty() ? caption : text);
    }
    return b;
}

void ConfigFileCommands::createControls() {
    QWidget *cfg = window_.page(ConfigurationPage);
    QWidget *clb = window_.page(CalibrationPage);
    const QString save = QStringLiteral("Save");
    const QString load = QStringLiteral("Load");
    for (QPushButton *b :
         {button(cfg, "Button_CFG_Save", save, 8, 8), button(clb, "Button_CLB_Save", save, 8, 8)})
        connect(b, &QPushButton::clicked, this, &ConfigFileCommands::showSaveDialog);
    for (QPushButton *b : {button(cfg, "Button_CFG_Load", load, 104, 8),
                           button(clb, "Button_CLB_Load", load, 104, 8)})
        connect(b, &QPushButton::clicked, this, &ConfigFileCommands::showLoadDialog);

    carNum_ = existing<QLineEdit>(cfg, "Edit_CFG_Car_Num");
    if (!carNum_) {
        carNum_ = new QLineEdit(cfg);
        carNum_->setObjectName(QStringLiteral("Edit_CFG_Car_Num"));
        carNum_->setGeometry(200, 8, 100, 28);
    }
    // textEdited reports typing only, so the setText in showCarNumber does not come back to the
    // service as a new entry.
    connect(carNum_, &QLineEdit::textEdited, &files_, &ConfigFileService::setCarNumberText);
    fileState_ = existing<QLabel>(cfg, "Label_CFG_Car_File");
    if (!fileState_) {
        fileState_ = new QLabel(cfg);
        fileState_->setObjectName(QStringLiteral("Label_CFG_Car_File"));
        fileState_->setGeometry(308, 8, 220, 28);
    }
    dateSave_ = existing<QLabel>(cfg, "Label_CFG_Car_Date_Save");
    if (!dateSave_) {
        dateSave_ = new QLabel(cfg);
        dateSave_->setObjectName(QStringLiteral("Label_CFG_Car_Date_Save"));
        dateSave_->setGeometry(536, 8, 240, 28);
    }
}

// Makes a new dialog for each request and leaves it unopened, so the caller can connect its slot
// first. It deletes itself on closing, so no pointer to it may be kept.
QFileDialog *ConfigFileCommands::dialog(const char *name, bool save, const QString &folder,
                                        const QString &fileName) {
    auto *d = new QFileDialog(&window_, QString(), folder, Filter);
    d->setObjectName(QLatin1String(name));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an ending gets one: "car12" is returned as "car12.cfg".
    d->setDefaultSuffix(QStringLiteral("cfg"));
    // Every save leaves a history copy, so overwriting asks nothing (no nested dialog).
    d->setOption(QFileDialog::DontConfirmOverwrite);
    if (!fileName.isEmpty())
        d->selectFile(fileName);
    return d;
}

void ConfigFileCommands::showSaveDialog() {
    const auto start = files_.saveDialogStart();
    QFileDialog *d = dialog("SaveDialog_Configuration", true, start.folder, start.fileName);
    connect(d, &QFileDialog::fileSelected, &files_, &ConfigFileService::saveChosen);
    // Returns at once; the service hears of the choice later, and a cancelled dialog emits no
    // fileSelected, so nothing is saved.
    d->open();
}

void ConfigFileCommands::showLoadDialog() {
    const auto start = files_.loadDialogStart();
    QFileDialog *d = dialog("OpenDialog_Configuration", false, start.folder, start.fileName);
    connect(d, &QFileDialog::fileSelected, &files_, &ConfigFileService::loadChosen);
    d->open();
}

// Same dialog and starting folder as a normal load; only the receiving slot differs.
void ConfigFileCommands::showErrorRecordLoadDialog() {
    const auto start = files_.loadDialogStart();
    QFileDialog *d = dialog("OpenDialog_Configuration", false, start.folder, start.fileName);
    connect(d, &QFileDialog::fileSelected, &files_, &ConfigFileService::loadErrorRecordsChosen);
    d->open();
}

void ConfigFileCommands::showCarNumber() {
    // While the user types, the editor already holds this text. Setting it again would move the
    // cursor to the end, so equal text is left alone.
    if (carNum_->text() != files_.carNumberText())
        carNum_->setText(files_.carNumberText());
    const bool shown = files_.fileState() != CarNumberRule::FileState::Hidden;
    fileState_->setVisible(shown);
    fileState_->setText(files_.fileStateText());
    // The colour is written as six hexadecimal digits padded with zeros: 255 becomes "#0000ff",
    // where the unpadded "#ff" would not be a valid colour.
    fileState_->setStyleSheet(
        QStringLiteral("color: #%1;")
            .arg(CarNumberRule::labelColour(files_.fileState()), 6, 16, QLatin1Char('0')));
}

// Reads the date from the record in memory, so it has to be called again after each save and each
// replaced record.
void ConfigFileCommands::showDateSave() {
    dateSave_->setText(session_.language().text(u"Label_CFG_Car_Date_Save") +
                       QStringLiteral(" : ") + session_.config().record().Date_Save);
}
