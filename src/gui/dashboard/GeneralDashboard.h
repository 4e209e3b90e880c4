#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QWidget>

#include <initializer_list>

class Dashboard;
class DashboardChannel;
class AveragingGroup;
class InjectorRowsPanel;
class LambdaPicture;
class LoadBarPicture;
class QProgressBar;
class QPushButton;
class ValuePanel;
struct GeneralPageValues;

// The content of the General tab: value panels, injector rows, load bar, lambda history and
// the pump test. Everything is placed in design coordinates and scaled with the tab.
class GeneralDashboard : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize DesignSize{772, 466};

    // Quantities of the indicator windows a press on a value opens.
    enum Indicator {
        IndicatorRpm = 1,
        IndicatorPetrol = 2,
        IndicatorGas = 3,
        IndicatorAux1 = 4,
        IndicatorPressure = 6,
        IndicatorPower = 7,
        IndicatorLambda = 8,
    };

    explicit GeneralDashboard(QWidget *parent = nullptr);

    void setDashboard(Dashboard *dashboard);
    // Shows the channel's dashboard and refreshes with every decoded reply.
    void attach(DashboardChannel &channel);
    void showValues(const GeneralPageValues &values, bool connected);
    // Inject_Num changed: the rows are laid out again.
    void setCylinderCount(int cylinders);
    // Graph_Text_Size and Graph_Data_Size: point steps of the captions and the value panels.
    void setGraphSizes(int textSize, int dataSize);
    void setLambdaOn(bool on);
    void setAveragingMarks(bool petrolGas, bool pressure);
    // Lays out the injector rows for the window's current state (after a resize).
    void relayoutInjectors();

    InjectorRowsPanel *petrolRows() const { return m_petrol; }
    // The averaging switches of the injector columns; the settings they edit are wired outside.
    AveragingGroup *averaging() const { return m_averaging; }
    InjectorRowsPanel *gasRows() const { return m_gas; }

signals:
    void indicatorRequested(int quantity);
    void averagingToggleRequested();
    void pressAveragingToggleRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showChannelValues();
    ValuePanel *valuePanel(const char *name);
    struct Placed {
        QWidget *widget;
        QRect design;
        int fontPointSize;
    };

    ValuePanel *addPanel(QWidget *parent, const char *name, const QRect &design, int fontSize,
                         const QColor &textColour, bool filled, const QString &text = {});
    void place(QWidget *widget, const QRect &design, int fontSize = 0);
    void buildValues();
    void buildInjectors();
    void buildLambda();
    void buildPump();
    // Names a value panel by the panels that caption it, for screen readers.
    void captionPanel(const char *value, std::initializer_list<const char *> captions);
    void pressOpens(ValuePanel *panel, Indicator quantity);
    void showPump();
    void applyScale();

    Dashboard *m_dashboard = nullptr;
    DashboardChannel *m_channel = nullptr;
    bool m_valuesStale = false;
    QList<Placed> m_placed;
    InjectorRowsPanel *m_petrol = nullptr;
    InjectorRowsPanel *m_gas = nullptr;
    LambdaPicture *m_lambdaPicture = nullptr;
    AveragingGroup *m_averaging = nullptr;
    LoadBarPicture *m_load = nullptr;
    // The panels every reply writes to, found once by name.
    QHash<QString, ValuePanel *> m_valuePanels;
    QWidget *m_lambdaPanel = nullptr;
    ValuePanel *m_pumpPanel = nullptr;
    ValuePanel *m_pumpOk = nullptr;
    ValuePanel *m_pumpPress = nullptr;
    QProgressBar *m_pumpGauge = nullptr;
    QPushButton *m_pumpRun = nullptr;
    int m_cylinders = 4;
    int m_graphTextSize = 0;
    int m_graphDataSize = 0;
};
