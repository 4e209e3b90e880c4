#pragma once

#include <QList>
#include <QObject>
#include <array>
#include <functional>

class KestroSession;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QWidget;

// The groups of the Configuration tab that are more than one editor per field: the brown
// wire's ">" / "<" choice and the sensitivity caption it selects, clearing the emergency-start
// counter, the shift order, the dual injection system, the level sensor's software mode and
// lamps, the polarity picture, and the car, owner and comments editors. The rules live in
// ConfigGroups; this class builds the controls into the sections' groups and follows the model.
class ConfigGroupsView : public QObject {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    ConfigGroupsView(KestroSession &session, QWidget &root, TextLookup text,
                     QObject *parent = nullptr);

    // Everything from the record (part of Fill_Config_Tab).
    void refresh();
    // Button_CFG_DIS down: section 6 shows the dual injection group.
    void showDualInjection(bool on);
    bool dualInjectionShown() const { return m_disShown; }
    // The level lamps and picture for a live level count.
    void showLevel(int levelCount, int levelMode, bool onGas);

private:
    void buildBrownWire();
    void buildAccidentClear();
    void buildShiftOrder();
    void buildDualInjection();
    void buildLevelSensor();
    void buildPolarity();
    void buildCarOwnerComments();
    void buildPressureReference();
    void showPressureReference();
    QLineEdit *textEditor(QFormLayout *form, const char *name, const char *captionKey,
                          const char *fieldKey);
    void showBrownWire();
    void showShiftOrder();
    void showDualInjectionScheme();
    void showLevelSensor();
    void showPolarity();
    void showTexts();
    void showFirmwareCaptions();
    void chooseScheme(int index);
    void enableByRules();
    QString text(const QString &key, const QString &fallback) const;
    QWidget *group(const char *name) const;

    KestroSession &m_session;
    QWidget &m_root;
    TextLookup m_text;
    bool m_refreshing = false;

    QRadioButton *m_logicGreater = nullptr;
    QRadioButton *m_logicSmaller = nullptr;
    QPushButton *m_accidentClear = nullptr;
    QLabel *m_accidentCount = nullptr;
    QGroupBox *m_shiftOrder = nullptr;
    std::array<QComboBox *, 8> m_shiftCombos{};
    std::array<QLabel *, 8> m_shiftLabels{};
    QPushButton *m_disButton = nullptr;
    QGroupBox *m_dis = nullptr;
    QCheckBox *m_disActive = nullptr;
    QComboBox *m_disScheme = nullptr;
    QLabel *m_disRows = nullptr;
    QWidget *m_petrolInjection = nullptr;
    QScrollArea *m_petrolScroll = nullptr; // section 6's page
    bool m_disShown = false;
    int m_disGroup = 1;
    QWidget *m_levelSwitch = nullptr;
    QWidget *m_levelSoft = nullptr;
    QSpinBox *m_etalon = nullptr;
    QPushButton *m_etalonSet = nullptr;
    QLabel *m_levelMode = nullptr;
    std::array<QLabel *, 6> m_lamps{}; // five green, then red
    std::array<int, 6> m_lampColours{};
    QLabel *m_polarity = nullptr;
    QList<std::pair<QLineEdit *, QString>> m_texts; // editor, field key
    QPlainTextEdit *m_comments = nullptr;
    QLabel *m_carInjectors = nullptr;
    QRadioButton *m_absolute = nullptr;
    QRadioButton *m_relative = nullptr;
};
