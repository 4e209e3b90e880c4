/*
 * Reads, writes and formats one configuration field without knowing which member it is. value()
 * and setValue() get a typed pointer from the field's accessor and act on the type it holds, so
 * that pointer and not the type member decides the conversion. display() is separate: it formats
 * the integer it is given and does not touch a record.
 */
#include "config/ConfigField.h"

#include "config/Configuration_Class.h"

#include <QLocale>

QVariant ConfigField::value(const Configuration_Class &config) const {
    // The accessor hands out a pointer into the record; reading through it changes nothing.
    const Ref ref = access(const_cast<Configuration_Class &>(config));
    return std::visit([](auto *field) { return QVariant::fromValue(*field); }, ref);
}

bool ConfigField::setValue(Configuration_Class &config, const QVariant &value) const {
    const Ref ref = access(config);
    if (auto *flag = std::get_if<bool *>(&ref)) {
        if (value.typeId() != QMetaType::Bool && !value.canConvert<bool>())
            return false;
        **flag = value.toBool();
        return true;
    }
    // Converted into a local first, so a failed conversion leaves the stored number as it was.
    if (auto *number = std::get_if<int *>(&ref)) {
        bool ok = false;
        const int converted = value.toInt(&ok);
        if (!ok)
            return false;
        **number = converted;
        return true;
    }
    *std::get<QString *>(ref) = value.toString();
    return true;
}

namespace {

QString shortest(int x, int divisor, const QLocale &locale) {
    return locale.toString(double(x) / divisor, 'g', 12);
}

} // namespace

QString ConfigField::display(int x, const QLocale &locale) const {
    switch (format) {
    case Format::Plain:
        return QString::number(x);
    case Format::Tenths:
        return locale.toString(x / 10.0, 'f', 1);
    case Format::Bar:
        // The integer division drops the last digit before formatting, so 157 shows as 1.5 and is
        // not rounded to 1.6.
        return locale.toString((x / 10) / 10.0, 'f', 1);
    case Format::Volts:
        return QString::number((x / 10) / 10.0, 'f', 1);
    case Format::Ms2:
        return locale.toString((x / 10) / 100.0, 'f', 2);
    case Format::LevelVolts:
        return locale.toString(x * 5.0 / 1023.0, 'f', 2);
    case Format::ShortTenths:
        return shortest(x, 10, locale);
    case Format::ShortHundredths:
        return shortest(x, 100, locale);
    case Format::ShortThousandths:
        return shortest(x, 1000, locale);
    case Format::Coefficient:
        return locale.toString(x / 1000.0, 'f', 3);
    case Format::NegativeCoefficient:
        return locale.toString(-x / 1000.0, 'f', 3);
    case Format::Frequency:
        // Zero is caught before the division; a period of 1600 shows as 10.00.
        return x == 0 ? QStringLiteral("0") : locale.toString(16000.0 / x, 'f', 2);
    }
    return QString::number(x);
}
