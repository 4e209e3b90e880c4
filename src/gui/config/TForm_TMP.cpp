/*
 * A separate window with one spin box for each temperature band, shared by two settings, the
 * priming times and the dry-start counts. m_mode follows the channel: 0 hides the window, and
 * another value is the PrimingBands::Kind that picks captions, range and values. A stepped value
 * goes to the channel, which answers with the value it stored, and bandEdited passes that one on.
 */
#include "config/TForm_TMP.h"

#include "session/PrimingChannel.h"
#include "settings/AccessibleNames.h"
#include "settings/TextApplier.h"
#include "shell/TabOrder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
const QString Highlight = QStringLiteral("QSpinBox { background: yellow; }");
}

// Qt::Window makes this a window of its own although it has a parent, which still owns it.
TForm_TMP::TForm_TMP(PrimingChannel &channel, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_channel(channel) {
    setObjectName(QStringLiteral("Form_TMP"));
    TabOrder::follow(this);
    buildControls();
    connect(&channel, &PrimingChannel::windowModeChanged, this, &TForm_TMP::onModeChanged);
    connect(&channel, &PrimingChannel::displayChanged, this, [this] {
        // In mode 0 there is no kind to read values for; onModeChanged() fills the window when it
        // opens.
        if (m_mode != 0) {
            showValues();
            showHighlight();
        }
    });
}

void TForm_TMP::buildControls() {
    auto *grid = new QGridLayout(this);
    Label_TMP_Cap1 = new QLabel(this);
    Label_TMP_Cap1->setObjectName(QStringLiteral("Label_TMP_Cap1"));
    Label_TMP_Cap2 = new QLabel(this);
    Label_TMP_Cap2->setObjectName(QStringLiteral("Label_TMP_Cap2"));
    // Captions carry a unit and follow the mode; the text applier leaves them alone.
    Label_TMP_Cap1->setProperty(TextApplier::TextKeyProperty, QString());
    Label_TMP_Cap2->setProperty(TextApplier::TextKeyProperty, QString());
    grid->addWidget(Label_TMP_Cap1, 0, 0);
    grid->addWidget(Label_TMP_Cap2, 0, 1);
    // Bands count from 1 and the arrays from 0: band 3 is at index 2 and in grid row 3, as row 0
    // holds the captions.
    for (int i = 0; i < PrimingBands::Count; ++i) {
        const int band = i + 1;
        auto *caption = new QLabel(PrimingBands::caption(band), this);
        caption->setObjectName(QStringLiteral("Panel_TMP_%1").arg(band));
        caption->setFrameShape(QFrame::Panel);
        caption->setAlignment(Qt::AlignCenter);
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QStringLiteral("SpinEdit_TMP_Time_%1").arg(band));
        // Values are stepped, never typed.
        if (auto *line = spin->findChild<QLineEdit *>())
            line->setReadOnly(true);
        connect(spin, &QSpinBox::valueChanged, this, [this, band, spin](int value) {
            if (m_filling || m_mode == 0)
                return;
            // The channel may keep a value other than the one asked for. The box then takes that
            // over, blocked, so that the correction is not sent as a second edit.
            const int stored = m_channel.setBandValue(band, value);
            if (stored != value) {
                const QSignalBlocker block(spin);
                spin->setValue(stored);
            }
            emit bandEdited(PrimingBands::Kind(m_mode), stored);
        });
        // Said as the band and the column: "20 °C Priming time, sec".
        spin->setProperty(AccessibleNames::LabelsProperty,
                          QStringList{caption->objectName(), QStringLiteral("Label_TMP_Cap2")});
        Panel_TMP[size_t(i)] = caption;
        SpinEdit_TMP_Time[size_t(i)] = spin;
        grid->addWidget(caption, band, 0);
        grid->addWidget(spin, band, 1);
    }
}

// A lookup set while the window is open changes its texts at once; otherwise they are set on
// opening.
void TForm_TMP::setTextLookup(TextLookup lookup) {
    m_text = std::move(lookup);
    if (m_mode != 0)
        applyTexts();
}

QString TForm_TMP::text(const char *key, const char *english) const {
    const QString t = m_text ? m_text(QLatin1String(key)) : QString();
    return t.isEmpty() ? QString::fromUtf8(english) : t;
}

void TForm_TMP::applyTexts() {
    Label_TMP_Cap1->setText(text("Label_TMP_Cap1", "Temperature sensor") +
                            QStringLiteral(", \u00B0C"));
    if (m_mode == int(PrimingBands::Kind::Priming)) {
        setWindowTitle(text("Form_TMP", "Priming time setting"));
        Label_TMP_Cap2->setText(text("Label_TMP_Cap2", "Priming time") + QStringLiteral(", ") +
                                text("Dim_Sec_Long", "sec"));
    } else {
        setWindowTitle(text("Label_CFG_PG_Dry_Start", "Dry start"));
        Label_TMP_Cap2->setText(text("Label_TMP_Cap2_Dry_Start", "Number of \"dry\" cycles"));
    }
    // The accessible names are built from the captions, so this has to follow the setText() calls.
    AccessibleNames::nameByLabels(this);
}

void TForm_TMP::onModeChanged(int mode) {
    m_mode = mode;
    if (mode == 0) {
        hide();
        return;
    }
    applyTexts();
    // The range has to be set before the values, as setValue() clamps to the range in force: with
    // 0 to 10 left over from the other kind, 60 would show as 10. m_filling covers the range
    // change too, since a narrower range can alter the old value and raise valueChanged.
    const PrimingBands::Range range = PrimingBands::range(PrimingBands::Kind(mode));
    m_filling = true;
    for (QSpinBox *spin : SpinEdit_TMP_Time) {
        spin->setRange(range.min, range.max);
        spin->setSingleStep(range.step);
    }
    m_filling = false;
    showValues();
    showHighlight();
    show();
    raise();
}

void TForm_TMP::showValues() {
    m_filling = true;
    const auto kind = PrimingBands::Kind(m_mode);
    for (int i = 0; i < PrimingBands::Count; ++i)
        SpinEdit_TMP_Time[size_t(i)]->setValue(
            PrimingBands::value(kind, i + 1, m_channel.record()));
    m_filling = false;
}

void TForm_TMP::showHighlight() {
    // A band number outside 1 to Count marks no box. The empty style sheet removes an earlier
    // mark.
    const int band = m_channel.highlightedBand();
    for (int i = 0; i < PrimingBands::Count; ++i)
        SpinEdit_TMP_Time[size_t(i)]->setStyleSheet(i + 1 == band ? Highlight : QString());
}

void TForm_TMP::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    // Closing by hand releases the setting button of the mode.
    m_channel.closeWindow();
}
