#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class InjectorBar;
class QLabel;
class ValuePanel;

// Panel_GEN_Petrol_Injectors or Panel_GEN_Gas_Injectors: one value and one bar per cylinder,
// laid out by cylinder count and rebuilt when the count, the size or the font changes.
class InjectorRowsPanel : public QWidget {
    Q_OBJECT
public:
    enum Fuel { Petrol, Gas };

    InjectorRowsPanel(Fuel fuel, QWidget *parent = nullptr);

    void setCylinderCount(int cylinders);
    int cylinderCount() const { return int(m_values.size()); }
    void setValueFontPointSize(int size);
    // The column's caption, which names each row's bar.
    void setCaption(const ValuePanel *caption);
    int valueFontPointSize() const { return m_fontSize; }
    // number: the gas injector number shown on a gas row, 0 for none.
    void setRow(int index, const QString &text, int barValue, int number = 0);

    ValuePanel *valuePanel(int index) const { return m_values.at(index); }
    InjectorBar *bar(int index) const { return m_bars.at(index); }

signals:
    // A press on any value (opens the petrol or gas indicator).
    void valuePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild(int cylinders);
    void layoutRows();
    QString prefix() const;

    Fuel m_fuel;
    QColor m_background;
    int m_fontSize = 28;
    QList<ValuePanel *> m_values;
    QList<InjectorBar *> m_bars;
    QList<QLabel *> m_numbers;
    QPointer<const ValuePanel> m_caption;
};
