#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the message window shows for one message, with every text already looked up.
struct MessageView {
    enum ButtonKind { Ok = 1, Yes = 2, No = 3, Cancel = 4, Setting = 5 };

    int type = 0;
    QString caption;
    QString text;
    quint32 colour = 0; // 0xRRGGBB
    QList<ButtonKind> buttons;
    QStringList buttonCaptions;
    int buttonPercent = 30; // button width, share of the free strip
    int countdownMs = 0;    // 0: no countdown
    QString countdownText;
    bool endsProgram = false;
};
