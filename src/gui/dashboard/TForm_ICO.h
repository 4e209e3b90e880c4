#pragma once

#include "dashboard/IndicatorWindows.h"
#include "shell/AccessibleValue.h"

#include <QFrame>
#include <QTimer>
#include <QWidget>

class QLabel;

// One text in a lowered panel, drawn centred at the point size the window fitted to it.
// With a caption it says the caption as its name and the text as its value; without, the
// text is its name.
class IndicatorText : public QFrame, public AccessibleValue {
    Q_OBJECT
public:
    explicit IndicatorText(const QString &name, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    int pointSize() const { return m_points; }
    void setPointSize(int points);
    void setColour(const QColor &colour);
    void setCaption(const QString &caption) { m_caption = caption; }
    QString accessibleCaption() const override { return m_caption.isEmpty() ? m_text : m_caption; }
    QString accessibleValue() const override { return m_caption.isEmpty() ? QString() : m_text; }
    // Pixel size of text at a point size, in this panel's font.
    QSize measure(const QString &text, int points) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_caption;
    int m_points = IndicatorWindows::DefaultDigitSize;
    QColor m_colour;
};

// An indicator window: one live value in digits as large as the window allows, the unit
// underneath, always on top. Where the user puts it and how large it draws goes back to
// IndicatorWindows, which keeps it for the next connection.
class TForm_ICO : public QWidget {
    Q_OBJECT
public:
    TForm_ICO(IndicatorWindows &indicators, int number, QWidget *parent = nullptr);

    int number() const { return m_number; }
    // Places the window where the indicators say (brought onto a screen if it is off all).
    void applyPlace();
    void showValue(const QString &value);
    // Closed by the program (not by the user): nothing is reported back.
    void closeQuietly();
    // Panels laid out and fonts fitted now, without waiting for the resize to settle.
    void layOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void reportPlace();
    void fit(IndicatorText *panel, int margin);

    IndicatorWindows &m_indicators;
    const int m_number;
    QFrame *m_panel = nullptr;
    IndicatorText *m_digits = nullptr;
    IndicatorText *m_unit = nullptr;
    QLabel *m_width = nullptr;
    QTimer Timer_ICO;
    bool m_placing = false;
    bool m_quiet = false;
};
