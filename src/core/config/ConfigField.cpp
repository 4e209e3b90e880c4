#include "config/ConfigField.h"

#include "config/Configuration_Class.h"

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
