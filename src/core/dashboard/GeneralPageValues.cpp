#include "GeneralPageValues.h"

GeneralPageValues::GeneralPageValues() {
    petrolText.fill(milliseconds(0));
    gasText.fill(milliseconds(0));
}

QString GeneralPageValues::milliseconds(int microseconds) {
    return QString::number((microseconds / 10) / 100.0, 'f', 2);
}

QString GeneralPageValues::hundredths(int value) {
    return QString::number(value / 100.0, 'f', 2);
}

QString GeneralPageValues::tenths(int value) {
    return QString::number(value / 10.0, 'f', 1);
}
