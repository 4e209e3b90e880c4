/*
 * Carries a calibration map to and from a key store, one whole number per key, with both
 * directions using the same key names. Loading writes into the caller's map value by value, so
 * whatever a file lacks stays as the caller had it.
 */
#include "calibration/MapFileKeys.h"

#include "config/Key_Store.h"

namespace MapFileKeys {

void CLB_Save_Keys(Key_Store &store, const CalibrationMap &map) {
    for (int n = 0; n < CalibrationMap::Points; ++n) {
        store.Store_Set_Int(QStringLiteral("Petrol_Point_%1").arg(n), map.Petrol_Point[size_t(n)],
                            QStringLiteral("Petrol point %1").arg(n));
        store.Store_Set_Int(QStringLiteral("Factor_Point_%1").arg(n), map.Factor_Point[size_t(n)],
                            QStringLiteral("Petrol factor %1").arg(n));
    }
}

int CLB_Load_Keys(Key_Store &store, CalibrationMap &map) {
    int skipped = 0;
    // A value beyond its axis would not survive the 16-bit wire field either.
    const auto take = [&](const QString &key, int &value, int limit) {
        const auto v = store.Store_Get_Int(key);
        // Both limits are inclusive. The two coordinates of a point are judged apart, so one may
        // load while the other stays, and the order of neighbouring points is not checked here.
        if (v && *v >= 0 && *v <= limit)
            value = *v;
        else
            ++skipped;
    };
    for (int n = 0; n < CalibrationMap::Points; ++n) {
        take(QStringLiteral("Petrol_Point_%1").arg(n), map.Petrol_Point[size_t(n)],
             CalibrationMap::PetrolRange);
        take(QStringLiteral("Factor_Point_%1").arg(n), map.Factor_Point[size_t(n)],
             CalibrationMap::FactorRange);
    }
    return skipped;
}

} // namespace MapFileKeys
