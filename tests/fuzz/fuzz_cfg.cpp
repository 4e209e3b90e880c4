// Configuration files come from customers and other installations: any bytes must parse and
// load without a crash, loading twice must give the same record, and the map and the correction
// tables must read their keys from the same store. Everything runs in memory and allocates
// little per input, so the search runs fast.
#include "calibration/CalibrationMap.h"
#include "calibration/CorrectionTables.h"
#include "calibration/MapFileKeys.h"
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
    // The single-line parser on the first line; the store splits every line the same way.
    const qsizetype end = bytes.indexOf('\n');
    (void)Key_Store::parseLine(QString::fromLatin1(end < 0 ? bytes : bytes.first(end)));

    Key_Store fixed;
    fixed.Store_Open_Bytes(bytes, 8);

    Key_Store parsed;
    parsed.Store_Open_Bytes(bytes);
    static Catalogues catalogues;
    // The last byte picks whether an ECU is connected (which changes what a load keeps).
    const bool connected = size > 0 && (data[size - 1] & 1);
    Configuration_Class first;
    Key_Store store = parsed;
    ConfigFile reader(first, catalogues);
    const bool loaded =
        reader.Load_Config(store, ConfigFile::LoadScope::ConfigurationAndMap, connected);
    if (loaded == reader.badData())
        std::abort();
    if (loaded) {
        Configuration_Class second = first;
        Key_Store again = parsed;
        ConfigFile secondReader(second, catalogues);
        secondReader.Load_Config(again, ConfigFile::LoadScope::ConfigurationAndMap, connected);
        if (!(first == second))
            std::abort();
    }

    CalibrationMap map;
    MapFileKeys::CLB_Load_Keys(parsed, map);
    CorrectionTables tables;
    tables.readKeys(parsed);
    return 0;
}
