#pragma once

#include "link/PanelColours.h"

#include <QLabel>

#include <optional>

// A sunken status panel of the main window; reports a mouse press (the connection panel opens
// the firmware loader). It draws itself from colours it keeps: the protocol lamp changes twice
// per exchange, and a palette change and a styled frame each time would cost more than the
// rest of the exchange.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    // The colours of a state; none: the palette's, as designed.
    void setColours(const std::optional<PanelColours> &colours);
    QColor background() const;
    QColor textColour() const;

    // Colours any panel: a StatusPanel keeps them itself, another label takes them into its
    // palette (none: its parent's). Only a change repaints.
    static void colour(QLabel *panel, const std::optional<PanelColours> &colours);

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<PanelColours> m_colours;
};
