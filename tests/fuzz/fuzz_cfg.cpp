// Configuration files come from customers and other installations: any bytes must parse and
// load without a crash, and loading twice must give the same record. Everything runs in
// memory, so the search is not slowed by file writes.
#include "config/Catalogues.h"
#include "config/ConfigFile.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : QString::fromLatin1(bytes).split(QLatin1Char('\n')))
        (void)Key_Store::parseLine(line);

    Key_Store fixed;
    fixed.Store_Open_Bytes(bytes, 8);

    Key_Store parsed;
    parsed.Store_Open_Bytes(bytes);
    static Catalogues catalogues;
    for (const bool connected : {false, true}) {
        Configuration_Class first;
        Key_Store store = parsed;
        ConfigFile reader(first, catalogues);
        const bool loaded =
            reader.Load_Config(store, ConfigFile::LoadScope::ConfigurationAndMap, connected);
        if (loaded == reader.badData())
            std::abort();
        Configuration_Class second = first;
        Key_Store again = parsed;
        ConfigFile secondReader(second, catalogues);
        secondReader.Load_Config(again, ConfigFile::LoadScope::ConfigurationAndMap, connected);
        if (!(first == second))
            std::abort();
    }
    return 0;
}
