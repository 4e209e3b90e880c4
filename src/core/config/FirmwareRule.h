#pragma once

// The firmware feature levels the configuration depends on, written .NN after the minor
// version that introduced them. Rule_22 also holds for 4.19/6.19/8.19 from 2016.08.09 on;
// Rule_30_Dated needs .30 and a program date from 2021.08.27 on.
enum class FirmwareRule {
    Rule_15,
    Rule_16,
    Rule_17,
    Rule_19,
    Rule_20,
    Rule_22,
    Rule_23,
    Rule_26,
    Rule_27,
    Rule_28,
    Rule_29,
    Rule_30,
    Rule_30_Dated,
};
