#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

// The port set-up of the Settings tab: the ports the system lists (and the simulated ECU while
// it is on), or a device path typed in. Accepting chooses the port; the line settings are
// the ECU's fixed 9600 baud, 8 data bits, no parity, 1 stop bit.
class PortSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PortSetupDialog(QWidget *parent = nullptr);

    // Fills the list and selects the current port.
    void showPorts(const QStringList &ports, const QString &current);
    QString chosenPort() const;

signals:
    void portChosen(const QString &name);

private:
    QComboBox *ComboBox_Port_Name = nullptr;
};
