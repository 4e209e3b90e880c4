/*
 * Builds and places the rows of one fuel's injector column. Value panels, bars and, for gas,
 * number labels live in parallel lists that share the row index, and the length of m_values is the
 * cylinder count. A new count goes through rebuild() and then layoutRows(); a resize or font
 * change needs only layoutRows(). Live replies reach the rows through setRow(), which creates and
 * moves nothing but the number labels' size and visibility.
 */
#include "InjectorRowsPanel.h"

#include "InjectorBar.h"
#include "ValuePanel.h"
#include "dashboard/GeneralPageValues.h"
#include "dashboard/InjectorRowLayout.h"

#include <QLabel>
#include <QPainter>

namespace {
const QColor Olive(128, 128, 0);
const QColor Green(0, 128, 0);
} // namespace

InjectorRowsPanel::InjectorRowsPanel(Fuel fuel, QWidget *parent)
    : QWidget(parent)
    , m_fuel(fuel)
    , m_background(fuel == Petrol ? QColor(255, 255, 0) : QColor(0, 255, 0)) {
    setObjectName(fuel == Petrol ? "Panel_GEN_Petrol_Injectors" : "Panel_GEN_Gas_Injectors");
}

// The rows are laid out even when the count is unchanged, so a caller can use this to refresh the
// geometry.
void InjectorRowsPanel::setCylinderCount(int cylinders) {
    if (cylinders != cylinderCount())
        rebuild(cylinders);
    layoutRows();
}

void InjectorRowsPanel::setCaption(const ValuePanel *caption) {
    // Kept as well as handed out, because rebuild() gives it to the bars it creates later.
    m_caption = caption;
    for (int i = 0; i < m_bars.size(); ++i)
        m_bars.at(i)->setCaptionAndValue(caption, i + 1, m_values.at(i));
}

void InjectorRowsPanel::setValueFontPointSize(int size) {
    // QFont does not accept a point size of zero or less, so a step down that goes too far ends at
    // 1.
    m_fontSize = std::max(1, size);
    layoutRows();
}

void InjectorRowsPanel::setRow(int index, const QString &text, int barValue, int number) {
    if (index < 0 || index >= cylinderCount())
        return;
    m_values.at(index)->setText(text);
    m_bars.at(index)->setValue(barValue);
    if (m_fuel != Gas)
        return;
    QLabel *label = m_numbers.at(index);
    // The property remembers the number last written. Unset it reads as 0, so the first nonzero
    // number is written; after a spell of 0 the same number only needs showing again.
    if (number != 0 && label->property("number").toInt() != number) {
        label->setProperty("number", number);
        label->setText(QString::number(number));
        label->adjustSize();
    }
    label->setVisible(number != 0);
}

void InjectorRowsPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void InjectorRowsPanel::resizeEvent(QResizeEvent *) {
    layoutRows();
}

void InjectorRowsPanel::rebuild(int cylinders) {
    // The old widgets die at once, so pointers obtained earlier from valuePanel() or bar() must
    // not be used after a count change.
    qDeleteAll(m_values);
    qDeleteAll(m_bars);
    qDeleteAll(m_numbers);
    m_values.clear();
    m_bars.clear();
    m_numbers.clear();
    const bool petrol = m_fuel == Petrol;
    // Object names and captions count cylinders from 1, while the lists count from 0. A negative
    // count leaves the panel without rows.
    for (int i = 1; i <= std::max(0, cylinders); ++i) {
        auto *value = new ValuePanel(this);
        value->setObjectName(QStringLiteral("Panel_GEN_%1_Inject%2").arg(prefix()).arg(i));
        value->setText(GeneralPageValues::milliseconds(0));
        connect(value, &ValuePanel::pressed, this, &InjectorRowsPanel::valuePressed);
        auto *bar = new InjectorBar(petrol ? GeneralPageValues::PetrolBarMaximum
                                           : GeneralPageValues::GasBarMaximum,
                                    petrol ? Olive : Green, this);
        bar->setObjectName(QStringLiteral("Gauge_GEN_%1_Inject%2").arg(prefix()).arg(i));
        bar->setCaptionAndValue(m_caption, i, value);
        m_values.append(value);
        m_bars.append(bar);
        // Children added to a parent that is already visible stay hidden until they are shown
        // explicitly.
        value->show();
        bar->show();
        if (!petrol) {
            auto *number = new QLabel(QString::number(i), this);
            number->setObjectName(QStringLiteral("Label_GEN_Gas_Inject%1").arg(i));
            QFont bold = number->font();
            bold.setBold(true);
            number->setFont(bold);
            number->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            // Hidden until setRow() brings a nonzero injector number; the row index is just its
            // first text.
            number->hide();
            m_numbers.append(number);
        }
    }
}

void InjectorRowsPanel::layoutRows() {
    const QList<InjectorRow> rows = InjectorRowLayout::rows(cylinderCount(), size());
    QFont valueFont = font();
    valueFont.setPointSize(m_fontSize);
    // The list accesses rely on rows() returning no more entries than the cylinder count passed to
    // it.
    for (int i = 0; i < rows.size(); ++i) {
        m_values.at(i)->setGeometry(rows.at(i).value);
        m_values.at(i)->setFont(valueFont);
        m_bars.at(i)->setGeometry(rows.at(i).bar);
        if (m_fuel == Gas) {
            QLabel *number = m_numbers.at(i);
            number->adjustSize();
            number->move(rows.at(i).bar.topLeft() +
                         QPoint(InjectorRowLayout::NumberInset, InjectorRowLayout::NumberInset));
            // The label is a sibling of the bar and overlaps its top left corner, so it has to be
            // stacked above it.
            number->raise();
        }
    }
}

QString InjectorRowsPanel::prefix() const {
    return m_fuel == Petrol ? QStringLiteral("Petrol") : QStringLiteral("Gas");
}
