#pragma once

#include <QObject>

class ConfigFileService;
class KestroSession;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TForm_KestroGAS;

// The Save and Load buttons of the Configuration and Calibration tabs, the car number editor
// and its file-state and date labels. Shows the file dialogs (non-modal to the event loop:
// the choice arrives by signal) and passes every choice to the session's file service.
class ConfigFileCommands : public QObject {
    Q_OBJECT
public:
    static constexpr int ConfigurationPage = 1;
    static constexpr int CalibrationPage = 2;

    ConfigFileCommands(KestroSession &session, TForm_KestroGAS &window);

    // Button_CFG_Save / Button_CLB_Save and Button_CFG_Load / Button_CLB_Load.
    void showSaveDialog();
    void showLoadDialog();
    // Button_OBD_Load: the Load dialog; only the error records are read from the choice.
    void showErrorRecordLoadDialog();

private:
    void createControls();
    QPushButton *button(QWidget *page, const char *name, const QString &caption, int x, int y);
    QFileDialog *dialog(const char *name, bool save, const QString &folder,
                        const QString &fileName);
    void showCarNumber();
    void showDateSave();

    KestroSession &session_;
    ConfigFileService &files_;
    TForm_KestroGAS &window_;
    QLineEdit *carNum_ = nullptr;
    QLabel *fileState_ = nullptr;
    QLabel *dateSave_ = nullptr;
};
