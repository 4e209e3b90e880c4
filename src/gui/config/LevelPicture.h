#pragma once

#include <QWidget>

// Image_CFG_Level_Sensor_Current: the live level as a lime line with an arrow head.
class LevelPicture : public QWidget {
    Q_OBJECT
public:
    explicit LevelPicture(QWidget *parent = nullptr);

    // value of fullScale; shown false leaves the picture empty.
    void setLevel(int value, int fullScale, bool shown);
    int value() const { return m_value; }
    bool levelShown() const { return m_shown; }
    QSize sizeHint() const override { return {120, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_value = 0;
    int m_fullScale = 0;
    bool m_shown = false;
};
