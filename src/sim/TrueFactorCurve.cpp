/*
 * Builds curves of gas factor (1/10000) over petrol time and reads them by linear interpolation
 * between points. Outside the table the first or last factor holds, so nothing is extrapolated.
 */
#include "TrueFactorCurve.h"

#include "EngineModel.h"

#include <algorithm>

TrueFactorCurve TrueFactorCurve::flat(int f) {
    TrueFactorCurve c;
    c.factor.fill(f);
    c.name = QStringLiteral("flat %1").arg(f / 10000.0, 0, 'f', 2);
    return c;
}

TrueFactorCurve TrueFactorCurve::sloped(int atZero, int atEnd) {
    TrueFactorCurve c;
    for (int k = 0; k < Points; ++k)
        c.factor[k] = atZero + (atEnd - atZero) * c.petrolUs[k] / c.petrolUs[Points - 1];
    c.name = QStringLiteral("sloped %1..%2")
                 .arg(atZero / 10000.0, 0, 'f', 2)
                 .arg(atEnd / 10000.0, 0, 'f', 2);
    return c;
}

TrueFactorCurve TrueFactorCurve::bowed() {
    TrueFactorCurve c;
    c.factor = {13500, 13200, 12400, 11800, 11500, 11600, 12000, 12500, 13000};
    c.name = QStringLiteral("bowed");
    return c;
}

int TrueFactorCurve::at(int us) const {
    if (us <= petrolUs[0])
        return factor[0];
    for (int k = 1; k < Points; ++k) {
        if (us <= petrolUs[k]) {
            // At least 1, so two equal neighbouring times cannot divide by zero. Halfway between
            // factors 12000 and 13000 gives 12500.
            const int span = std::max(1, petrolUs[k] - petrolUs[k - 1]);
            return factor[k - 1] + (factor[k] - factor[k - 1]) * (us - petrolUs[k - 1]) / span;
        }
    }
    return factor[Points - 1];
}

void TrueFactorCurve::applyTo(EngineModel &engine) const {
    // The engine keeps the function beyond this call, so it captures a copy of the curve rather
    // than this object.
    const TrueFactorCurve copy = *this;
    engine.setTrueFactorCurve([copy](int us) { return copy.at(us); });
}
