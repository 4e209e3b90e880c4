/*
 * Turns one decoded reply and the page options into texts, bar lengths and visibility flags,
 * keeping nothing from one reply to the next.
 */
#include "GeneralPageValues.h"

#include "link/LiveData.h"

GeneralPageValues::GeneralPageValues() {
    petrolText.fill(milliseconds(0));
    gasText.fill(milliseconds(0));
}

QString GeneralPageValues::milliseconds(int microseconds) {
    // The integer division cuts the last digit before the text is rounded: 2349 becomes 234 and
    // then "2.34", where 2349 / 1000.0 would show "2.35".
    return QString::number((microseconds / 10) / 100.0, 'f', 2);
}

QString GeneralPageValues::hundredths(int value) {
    return QString::number(value / 100.0, 'f', 2);
}

QString GeneralPageValues::tenths(int value) {
    return QString::number(value / 10.0, 'f', 1);
}

GeneralPageValues GeneralPageValues::fromLiveData(const LiveData &d, const Options &options) {
    GeneralPageValues v;
    v.rpm = QString::number(d.rpm);
    v.power = hundredths(d.supplyVolt);
    v.pressure = hundredths(d.pressure);
    v.lambda = hundredths(d.lambdaVolt);
    // Without the temperature table a number would be made up.
    const QString unknown = QStringLiteral("\u2014");
    const auto temperature = [&](int t) { return d.temperaturesKnown ? tenths(t) : unknown; };
    // An unusable sensor shows the "Off" text whether or not the temperature table is known.
    v.aux1Temp = options.aux1Usable ? temperature(d.aux1Temp) : options.tr(QStringLiteral("Off"));
    v.ecuTemp = QStringLiteral("ECU ") + temperature(d.ecuTemp) + QStringLiteral(" \u00B0C");
    for (std::size_t i = 0; i < std::size_t(Cylinders); ++i) {
        // The text shows the averaged time, while the bar follows petrolTime itself; the gas pair
        // below works alike.
        v.petrolText[i] = milliseconds(d.petrolTimeAvg[i]);
        v.petrolBar[i] = d.petrolTime[i];
        v.gasText[i] = milliseconds(d.gasTimeAvg[i]);
        v.gasBar[i] = d.gasTime[i];
        // A row without gas time gets 0, which hides its number.
        v.gasNumber[i] = options.dualInjection && d.gasTime[i] != 0 ? d.gasInjectorNumber[i] : 0;
    }
    v.injectorsLoad = d.injectorsLoad;
    v.increaserVisible = options.increaserWire && options.injectorLoadShown;
    v.ecuTempVisible = options.ecuTempShown;
    v.injectorLoadVisible = options.injectorLoadShown;
    v.increaserActive = d.gasMode() && !d.increaserOff;
    v.infoVisible = d.infoVisible;
    v.infoText = d.infoText;
    v.periodText = d.periodText;
    v.loadText = d.loadText;
    return v;
}
