#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class ConnectionStability;
class FirmwareLoader;
class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The firmware loader window: the boot loader's connection and version, the link's stability,
// the ignition prompts, the chosen file and its description, and the progress of a load. It
// shows FirmwareLoader's state and forwards the buttons; it opens and closes when the loader
// says so. A top-level window of its own, so it stays usable while the main window is
// disabled.
class TForm_Loader : public QWidget {
    Q_OBJECT
public:
    TForm_Loader(FirmwareLoader &loader, ConnectionStability &stability, QWidget *parent = nullptr);

    // Folder the Browse dialog opens on (StartDir/HEX).
    void setHexFolder(std::function<QString()> folder) { m_hexFolder = std::move(folder); }
    // The window the loader is centred on.
    void setCentreOn(QWidget *window) { m_centreOn = window; }

    // Redraws from the loader's state.
    void refresh();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void openBrowseDialog();
    void showRefusal(const QString &text);
    void follow(bool show);
    void refreshPercent();

    FirmwareLoader &m_loader;
    ConnectionStability &m_stability;
    std::function<QString()> m_hexFolder;
    QWidget *m_centreOn = nullptr;

    QLabel *m_connectLabel = nullptr;
    QLabel *m_connect = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_gauge = nullptr;
    QLabel *m_prompt = nullptr;
    QLineEdit *m_file = nullptr;
    QGroupBox *m_fileBox = nullptr;
    QLineEdit *m_fileName = nullptr;
    QLineEdit *m_fileDate = nullptr;
    QLineEdit *m_fileVersion = nullptr;
    QCheckBox *m_checkVersion = nullptr;
    QLabel *m_checkVersionLabel = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_exit = nullptr;
    QPointer<QFileDialog> m_dialog;
    QMessageBox *m_refusal = nullptr;
};
