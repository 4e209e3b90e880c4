#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/AccessibleValue.h"

class ValuePanel;

// Image_GEN_Load_INJ: the injector load scale with the current load's mark.
class LoadBarPicture : public QWidget, public AccessibleValue {
    Q_OBJECT
public:
    explicit LoadBarPicture(QWidget *parent = nullptr);

    void setLoad(int percent, bool connected);
    int load() const { return m_load; }
    // The panel whose text captions the scale.
    void setCaption(const ValuePanel *caption) { m_caption = caption; }
    QString accessibleCaption() const override;
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<const ValuePanel> m_caption;
    int m_load = 0;
    bool m_connected = false;
};
