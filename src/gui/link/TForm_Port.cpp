/*
 * Shows the progress of a port search and keeps no search state of its own. Every change signal
 * leads to refresh(), which rewrites the labels, the bar, the two panels' visibility and the wait
 * wheel from the search. The search also asks for the window to be shown or hidden, while a close
 * by the user goes the other way and stops the search. Texts come through a lookup function that
 * can be replaced at any time.
 */
#include "link/TForm_Port.h"

#include "link/PortSearch.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int WheelSize = 48;
constexpr int WheelPen = 4;
const QColor WheelColour(166, 202, 240);

QLabel *framedLabel(const QString &name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(80);
    return label;
}

} // namespace

// The first lookup returns the key itself, so m_text can be called before setTextLookup(); an
// empty std::function would throw in the refresh() below.
TForm_Port::TForm_Port(PortSearch &search, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_search(search)
    , m_text([](const QString &key) { return key; }) {
    setObjectName(QStringLiteral("Form_Port"));
    TabOrder::follow(this);
    // Must come before refresh(), which uses the controls without checking them for null.
    buildControls();
    connect(&m_search, &PortSearch::changed, this, &TForm_Port::refresh);
    // A repeated request changes nothing. hide() sends no close event, so a window hidden at the
    // search's own wish does not call stop() on it.
    connect(&m_search, &PortSearch::windowRequested, this, [this](bool show) {
        if (show && !isVisible())
            this->show();
        else if (!show && isVisible())
            hide();
    });
    refresh();
}

void TForm_Port::buildControls() {
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    m_quantityLabel = new QLabel(this);
    m_quantityLabel->setObjectName(QStringLiteral("Label_Port_Quantity"));
    m_quantity = framedLabel(QStringLiteral("Panel_Port_Quantity"), this);
    m_quantity->setFocusPolicy(Qt::StrongFocus);
    m_ports = new QPlainTextEdit(this);
    m_ports->setObjectName(QStringLiteral("Memo_Ports_Name"));
    m_ports->setReadOnly(true);
    m_ports->setFocusPolicy(Qt::NoFocus); // the focus stays on Panel_Port_Quantity
    m_ports->setMaximumHeight(80);
    top->addWidget(m_quantityLabel, 0, 0);
    top->addWidget(m_quantity, 0, 1);
    top->addWidget(m_ports, 1, 0, 1, 2);
    layout->addLayout(top);

    m_portPanel = new QFrame(this);
    m_portPanel->setObjectName(QStringLiteral("Panel_Port"));
    auto *portLayout = new QGridLayout(m_portPanel);
    m_nameLabel = new QLabel(m_portPanel);
    m_nameLabel->setObjectName(QStringLiteral("Label_Port_Name"));
    m_number = new QLabel(m_portPanel);
    m_number->setObjectName(QStringLiteral("Label_Port_Number"));
    m_name = framedLabel(QStringLiteral("Panel_Port_Name"), m_portPanel);
    m_progress = new QProgressBar(m_portPanel);
    m_progress->setObjectName(QStringLiteral("ProgressBar_Port"));
    m_progress->setTextVisible(false);
    portLayout->addWidget(m_nameLabel, 0, 0);
    portLayout->addWidget(m_number, 0, 1);
    portLayout->addWidget(m_name, 0, 2);
    portLayout->addWidget(m_progress, 1, 0, 1, 3);
    layout->addWidget(m_portPanel);

    m_searchPanel = new QFrame(this);
    m_searchPanel->setObjectName(QStringLiteral("Panel_Port_Search"));
    auto *searchLayout = new QHBoxLayout(m_searchPanel);
    m_wait = new QLabel(m_searchPanel);
    m_wait->setObjectName(QStringLiteral("Image_Port_Wait"));
    m_wait->setFixedSize(WheelSize, WheelSize);
    m_searchLabel = new QLabel(m_searchPanel);
    m_searchLabel->setObjectName(QStringLiteral("Label_Port_Search"));
    searchLayout->addWidget(m_wait);
    searchLayout->addWidget(m_searchLabel, 1);
    layout->addWidget(m_searchPanel);
}

// Both calls are needed: applyTexts() sets the title and the fixed captions, while the search
// caption depends on the state and is set in refresh(). The lookup must be callable.
void TForm_Port::setTextLookup(TextLookup lookup) {
    m_text = std::move(lookup);
    applyTexts();
    refresh();
}

void TForm_Port::applyTexts() {
    setWindowTitle(m_text(QStringLiteral("Button_Find_Ports")));
    m_quantityLabel->setText(m_text(QStringLiteral("Label_Port_Quantity")));
    m_nameLabel->setText(m_text(QStringLiteral("Label_Port_Name")));
}

void TForm_Port::refresh() {
    m_quantity->setText(QString::number(m_search.foundPorts().size()));
    m_ports->setPlainText(m_search.foundPorts().join(QLatin1Char('\n')));
    // Three looks follow from this. Waiting shows only the search panel, FindsPort shows both
    // panels, and anything else shows only the candidate's panel.
    const bool waiting =
        m_search.waitingForPorts() && m_search.label() == PortSearch::Label::SearchPort;
    m_portPanel->setVisible(!waiting);
    m_searchPanel->setVisible(waiting || m_search.label() == PortSearch::Label::FindsPort);
    const bool found = m_search.label() == PortSearch::Label::FindsPort;
    m_searchLabel->setText(
        m_text(found ? QStringLiteral("Finds_Port") : QStringLiteral("Search_Port")));
    m_searchLabel->setStyleSheet(found ? QStringLiteral("color: green")
                                       : QStringLiteral("color: blue"));
    // Zero or less means no number to show, and the label is left blank.
    m_number->setText(m_search.shownNumber() > 0 ? QString::number(m_search.shownNumber())
                                                 : QString());
    m_name->setText(m_search.shownName());
    // A maximum of 0 would turn the bar into Qt's endless busy display, so it is at least 1. The
    // maximum is set before the value because QProgressBar ignores a value outside its range.
    m_progress->setMaximum(qMax(1, m_search.progressMaximum()));
    m_progress->setValue(m_search.progressPosition());
    drawWaitWheel();
}

// Draws the whole wheel anew on a transparent pixmap, with the search's current spoke in blue. The
// wheel turns only as far as the search moves that spoke and a refresh follows.
void TForm_Port::drawWaitWheel() {
    QPixmap wheel(WheelSize, WheelSize);
    wheel.fill(Qt::transparent);
    QPainter painter(&wheel);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(WheelSize / 2.0, WheelSize / 2.0);
    // 48 / 2 - 4 gives 20, so the spokes run from 10 to 20 pixels from the centre. The round cap
    // adds half the pen, 2 pixels, and still ends inside the 24 pixels available.
    const double outer = WheelSize / 2.0 - WheelPen;
    for (int spoke = 0; spoke < PortSearch::WaitSpokes; ++spoke) {
        const double angle = 2 * M_PI * spoke / PortSearch::WaitSpokes;
        // Spoke 0 points straight up, (0, -1), because y grows downwards; a quarter turn gives (1,
        // 0), to the right. The spokes are therefore numbered clockwise.
        const QPointF direction(qSin(angle), -qCos(angle));
        painter.setPen(QPen(spoke == m_search.waitSpoke() ? QColor(Qt::blue) : WheelColour,
                            WheelPen, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + direction * (outer / 2), centre + direction * outer);
    }
    m_wait->setPixmap(wheel);
}

// The title and fixed captions are looked up again at each showing, so they follow a lookup whose
// answers have changed since.
void TForm_Port::showEvent(QShowEvent *event) {
    applyTexts();
    m_quantity->setFocus();
    QWidget::showEvent(event);
}

// Reached when the window is closed, not when it is merely hidden: without the stop the search
// would go on with no window.
void TForm_Port::closeEvent(QCloseEvent *event) {
    m_search.stop();
    QWidget::closeEvent(event);
}
