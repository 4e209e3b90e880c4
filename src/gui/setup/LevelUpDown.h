#pragma once

#include <QSpinBox>

#include <functional>

// An up-down whose steps are decided elsewhere: each click is handed on as up or down, and the
// control shows the level it is given.
class LevelUpDown : public QSpinBox {
    Q_OBJECT
public:
    using Click = std::function<void(bool up)>;
    explicit LevelUpDown(Click click, QWidget *parent = nullptr)
        : QSpinBox(parent)
        , m_click(std::move(click)) {}

    void stepBy(int steps) override {
        for (int i = 0; i < std::abs(steps); ++i)
            m_click(steps > 0);
    }

protected:
    StepEnabled stepEnabled() const override {
        StepEnabled e = StepNone;
        if (value() > minimum())
            e |= StepDownEnabled;
        if (value() < maximum())
            e |= StepUpEnabled;
        return isEnabled() ? e : StepNone;
    }

private:
    Click m_click;
};
