#pragma once

#include "compare/ConfigDifference.h"
#include "compare/ConfigSnapshot.h"

#include <QList>
#include <QWidget>
#include <array>
#include <optional>

class CompareChannel;
class KestroSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

// Two configurations side by side: the program's, the ECU's, a .cfg file or a history copy of
// the current car. Lists the values that differ, shows the map and the correction tables as
// grids coloured by how far their cells differ, and takes values over into the program on
// the installer's choice only. The comparison itself is CompareChannel's.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    // Side ids: "program", "ecu", "file:<path>", "history:<path>".
    static QString programSide() { return QStringLiteral("program"); }
    static QString ecuSide() { return QStringLiteral("ecu"); }
    static QString fileSide(const QString &path) { return QStringLiteral("file:") + path; }

    explicit CompareWindow(KestroSession &session, QWidget *parent = nullptr);

    // Compares the two sides (a file id not yet listed is added) and shows the result.
    void showSides(const QString &left, const QString &right);
    // The map and tables page instead of the list.
    void showCalibration(bool calibration);
    const QList<ConfigDifference> &rows() const { return m_rows; }
    // Takes the listed rows (indices of rows()) from the left or the right side; with the
    // section box checked, every row of their sections.
    void take(const QList<int> &indices, bool fromLeft);
    // Writes the list (CSV for ".csv", plain text otherwise); false and a message on failure.
    bool exportTo(const QString &path);
    void refresh();
    // The history copies listed again (a save may have added one), then refresh().
    void reopen();

private:
    void buildSources();
    void fillSources(QComboBox *box, const QString &current);
    QString sideOf(const QComboBox *box) const;
    void sideChosen(QComboBox *box);
    std::optional<ConfigSnapshot> snapshot(const QString &side, QString *error) const;
    void showRows();
    void showMap();
    void showTables();
    void takeSelected(bool fromLeft);
    void chooseExport();
    void ecuReadFinished(const QString &error);
    QString text(const char *key) const;

    KestroSession &m_session;
    CompareChannel &m_compare;
    QComboBox *m_left = nullptr;
    QComboBox *m_right = nullptr;
    QPushButton *m_readEcu = nullptr;
    QLabel *m_state = nullptr;
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_list = nullptr;
    QTableWidget *m_map = nullptr;
    std::array<QTableWidget *, 3> m_tables{};
    QCheckBox *m_wholeSection = nullptr;
    QList<ConfigDifference> m_rows;
    std::optional<ConfigSnapshot> m_leftData;
    std::optional<ConfigSnapshot> m_rightData;
    QStringList m_files; // sides chosen by file, kept in the lists
    bool m_filling = false;
};
