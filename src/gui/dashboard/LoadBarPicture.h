#pragma once

#include <QWidget>

// Image_GEN_Load_INJ: the injector load scale with the current load's mark.
class LoadBarPicture : public QWidget {
    Q_OBJECT
public:
    explicit LoadBarPicture(QWidget *parent = nullptr);

    void setLoad(int percent, bool connected);
    int load() const { return m_load; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_load = 0;
    bool m_connected = false;
};
