#include "clients/ClientEntry.h"

#include "config/Key_Store.h"

QLatin1String ClientEntry::key(int text) {
    static constexpr std::array<QLatin1String, TextCount> keys{
        QLatin1String("Car_Model"),  QLatin1String("Car_Engine"),    QLatin1String("Car_Jet"),
        QLatin1String("Date_Save"),  QLatin1String("Date_Mounting"), QLatin1String("User_Name"),
        QLatin1String("User_Phone"), QLatin1String("User_Address"),  QLatin1String("Car_Comments"),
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
