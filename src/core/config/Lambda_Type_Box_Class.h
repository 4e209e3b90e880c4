#pragma once

#include <QString>

// A lambda sensor of the catalogue and the divisor of its indicator scale.
struct Lambda_Type_Box_Class {
    QString Name;
    int Lambda_Scale = 1;
};
