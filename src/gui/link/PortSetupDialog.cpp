/*
 * Builds a small form with an editable port list and reports the chosen name through a signal. The
 * caller fills the list with showPorts(); OK accepts the dialog, and the accepted handler reads
 * the field and emits portChosen. Cancel emits nothing.
 */
#include "PortSetupDialog.h"
#include "shell/TabOrder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

PortSetupDialog::PortSetupDialog(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Form_Port_Setup"));
    TabOrder::follow(this);
    setWindowTitle(QStringLiteral("Setup Port"));
    auto *form = new QFormLayout(this);
    ComboBox_Port_Name = new QComboBox(this);
    ComboBox_Port_Name->setObjectName(QStringLiteral("ComboBox_Port_Name"));
    ComboBox_Port_Name->setEditable(true);
    ComboBox_Port_Name->setMinimumContentsLength(16);
    auto *portLabel = new QLabel(QStringLiteral("Port name"), this);
    portLabel->setObjectName(QStringLiteral("Label_Port_Name"));
    form->addRow(portLabel, ComboBox_Port_Name);
    auto *line = new QLabel(QStringLiteral("9600, 8, N, 1"), this);
    line->setObjectName(QStringLiteral("Label_Port_Line"));
    form->addRow(QStringLiteral("Baud, data, parity, stop"), line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty name still closes the dialog, but no port is announced, so a receiver never gets an
    // empty name.
    connect(this, &QDialog::accepted, this, [this] {
        const QString name = chosenPort();
        if (!name.isEmpty())
            emit portChosen(name);
    });
}

void PortSetupDialog::showPorts(const QStringList &ports, const QString &current) {
    ComboBox_Port_Name->clear();
    ComboBox_Port_Name->addItems(ports);
    // The box is editable, so a current port missing from the list is still shown, as typed text.
    ComboBox_Port_Name->setCurrentText(current);
}

// Blanks around a typed path are dropped; a field of blanks alone counts as empty.
QString PortSetupDialog::chosenPort() const {
    return ComboBox_Port_Name->currentText().trimmed();
}
