#pragma once

#include "config/PrimingBands.h"

#include <QWidget>

#include <array>
#include <functional>

class PrimingChannel;
class QLabel;
class QSpinBox;

// The band window: the six temperature bands' priming times (mode 1) or dry-start counts
// (mode 2). It opens and closes as PrimingChannel's window mode says and hands every spin box
// change to it; the band of the current engine temperature is highlighted.
class TForm_TMP : public QWidget {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    explicit TForm_TMP(PrimingChannel &channel, QWidget *parent = nullptr);

    void setTextLookup(TextLookup lookup);

    QLabel *Label_TMP_Cap1 = nullptr;
    QLabel *Label_TMP_Cap2 = nullptr;
    std::array<QLabel *, PrimingBands::Count> Panel_TMP{};
    std::array<QSpinBox *, PrimingBands::Count> SpinEdit_TMP_Time{};

signals:
    // A band value was stored (the tab's editor of the mode shows it).
    void bandEdited(PrimingBands::Kind kind, int value);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void onModeChanged(int mode);
    void applyTexts();
    void showValues();
    void showHighlight();
    QString text(const char *key, const char *english) const;

    PrimingChannel &m_channel;
    TextLookup m_text;
    int m_mode = 0;
    bool m_filling = false;
};
