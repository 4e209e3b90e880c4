#pragma once

#include "dashboard/ErrorStatus.h"
#include "shell/TabPage.h"

#include <array>

class ConfigField;
class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
struct LiveData;

// The Errors tab: the top strip (Panel_OBD), the current-status memo with its Clear button and
// the error-record grid (Panel_OBD_Data) with one row per kind. Edits go through the
// configuration model and are sent at once while an ECU is connected.
class ErrorsTab : public TabPage {
    Q_OBJECT
public:
    explicit ErrorsTab(KestroSession &session, QWidget *parent = nullptr);

    // Paints from the error status (also after a file load or a language change).
    void redraw();
    int redrawCount() const { return m_redraws; }

private:
    struct Row {
        QFrame *panel = nullptr;
        QCheckBox *on = nullptr;
        QLabel *message = nullptr;
        QLabel *data = nullptr;
        QList<QWidget *> thresholds;
        QComboBox *gp = nullptr;
        QComboBox *rc = nullptr;
        QComboBox *save = nullptr;
        QAbstractSpinBox *filter = nullptr;
        QSpinBox *delay = nullptr;
    };

    void buildStrip();
    void buildSimple();
    void buildGrid();
    void buildRow(int kind, int gridRow);
    QComboBox *yesNo(const QString &name, const QString &key);
    QSpinBox *intEditor(const QString &name, const QString &key, int min, int max, int step);
    // Tenths of a second shown as seconds with one decimal.
    QDoubleSpinBox *tenthsEditor(const QString &name, const QString &key, int min, int max);
    void retranslateYesNo();
    QDoubleSpinBox *scaledEditor(const QString &name, const QString &key, int min, int max,
                                 int step, int decimals);
    void write(const QString &key, const QVariant &value);
    void fill();
    void coupleWarnings();
    void showLiveValues(const LiveData &data);
    void showMeasuredValues(const LiveData &data);
    void showCapability();
    QString text(const char *key) const;

    ErrorStatus &m_errors;
    QFrame *m_strip = nullptr;
    QComboBox *m_obdOn = nullptr;
    QLabel *m_gasPulseLabel = nullptr;
    QSpinBox *m_gasPulse = nullptr;
    QLabel *m_clock = nullptr;
    QPushButton *m_changeClock = nullptr;
    QWidget *m_simple = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QFrame *m_grid = nullptr;
    QLabel *m_cleared = nullptr;
    std::array<Row, ErrorKind::Count> m_rows;
    // Editors by field key, refilled from the record.
    QHash<QString, QWidget *> m_editors;
    QList<QComboBox *> m_yesNo;
    bool m_filling = false;
    bool m_capable = false;
    // The ECU's own error-record settings have been read in this connection.
    bool m_ecuRecordsRead = false;
    int m_redraws = 0;
};
