#pragma once

#include <QWidget>

class CompareChannel;
class QLabel;
class QPushButton;

// The status line's part that says the ECU just read differs from its car's client file,
// with the Compare action; hidden while there is nothing to say.
class CompareOfferBar : public QWidget {
    Q_OBJECT
public:
    CompareOfferBar(CompareChannel &compare, QWidget *parent = nullptr);

private:
    void follow();

    CompareChannel &m_compare;
    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
};
