#include "clients/ClientEntry.h"

#include "config/Key_Store.h"

QLatin1StringView ClientEntry::key(int text) {
    static constexpr std::array<QLatin1StringView, TextCount> keys{
        QLatin1StringView("Car_Model"),     QLatin1StringView("Car_Engine"),
        QLatin1StringView("Car_Jet"),       QLatin1StringView("Date_Save"),
        QLatin1StringView("Date_Mounting"), QLatin1StringView("User_Name"),
        QLatin1StringView("User_Phone"),    QLatin1StringView("User_Address"),
        QLatin1StringView("Car_Comments"),
    };
    return keys.at(size_t(text));
}

QString ClientEntry::carNumber() const {
    return Key_Store::Strip_Extension(fileName);
}

void ClientEntry::fillUpper() {
    for (int i = 0; i < SearchedTexts; ++i)
        upper[size_t(i)] = texts[size_t(i)].toUpper();
}
