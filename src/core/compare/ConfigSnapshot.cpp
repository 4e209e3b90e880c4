/*
 * Builds configurations as detached values, either copied from live objects or read from a file on
 * top of a base snapshot. For a file, the key store is opened and checked first, then base is
 * copied and the file's keys are noted. ConfigFile then reads into the copied record, while two
 * callbacks fill the map and a local set of tables. Those tables become plain grids again at the
 * end, so the result shares nothing with the program's models.
 */
#include "compare/ConfigSnapshot.h"

#include "calibration/CorrectionTables.h"
#include "calibration/MapFileKeys.h"
#include "config/Catalogues.h"
#include "config/ConfigFile.h"
#include "config/Key_Store.h"

#include <QFileInfo>

namespace {

using Kind = CorrectionTable::Kind;
// This order fixes the index into ConfigSnapshot::tables: 0 is Cor_Factor, 1 OffSet_Gas and 2
// OffSet_Petrol. Both gridsOf and fromFile rely on it.
constexpr std::array<Kind, 3> Kinds{Kind::Cor_Factor, Kind::OffSet_Gas, Kind::OffSet_Petrol};

TableGrid gridOf(const CorrectionTable &t) {
    return {t.name(), t.rows(), t.columns(), t.rowHeaders(), t.columnHeaders(), t.values()};
}

} // namespace

std::array<TableGrid, 3> ConfigSnapshot::gridsOf(const CorrectionTables &tables) {
    std::array<TableGrid, 3> grids;
    for (size_t i = 0; i < Kinds.size(); ++i)
        grids[i] = gridOf(tables.table(Kinds[i]));
    return grids;
}

ConfigSnapshot ConfigSnapshot::of(const QString &name, const Configuration_Class &record,
                                  const CalibrationMap &map, const CorrectionTables &tables) {
    ConfigSnapshot s;
    s.name = name;
    s.record = record;
    s.map = map;
    s.tables = gridsOf(tables);
    return s;
}

std::optional<ConfigSnapshot> ConfigSnapshot::fromFile(const QString &path,
                                                       const ConfigSnapshot &base,
                                                       const Catalogues &catalogues,
                                                       const QString &codePage, FileError *error) {
    Key_Store store(codePage);
    if (!store.Store_Open(path)) {
        if (error)
            *error = {QStringLiteral("Error_CFG_Load_Failed"), store.errorString()};
        return std::nullopt;
    }
    if (!ConfigFile::holdsConfiguration(store)) {
        if (error)
            *error = {QStringLiteral("Error_CFG_data_bad"), QString()};
        return std::nullopt;
    }
    ConfigSnapshot s = base;
    s.name = QFileInfo(path).fileName();
    // Upper case matches the lookup in holds(), so the spelling of a key in the file does not
    // matter.
    for (const QString &key : store.keys())
        s.fileKeys.insert(key.toUpper());

    // A private copy of the tables' layout, so the program's models never see this read.
    CorrectionTables tables;
    for (size_t i = 0; i < Kinds.size(); ++i) {
        CorrectionTable &t = tables.table(Kinds[i]);
        // The layout comes first because it decides the number of cells. Base's values are copied
        // only when their count fits it, and they remain wherever the file has no cell of its own.
        t.layOut(base.tables[i].rowHeaders, base.tables[i].columnHeaders, QString());
        if (t.rows() * t.columns() == base.tables[i].values.size())
            t.setValues(base.tables[i].values);
    }
    // The read works on a copy, which leaves the caller's catalogues unchanged.
    Catalogues cat = catalogues;
    ConfigFile file(s.record, cat);
    // The callbacks hold references to s and tables, so both must outlive file's read calls, and
    // the sections must be registered before reading starts.
    file.addSection({ConfigFile::Slot::CalibrationMap, {}, [&s](Key_Store &st) {
                         MapFileKeys::CLB_Load_Keys(st, s.map);
                     }});
    file.addSection({ConfigFile::Slot::CorrectionTables, {}, [&tables](Key_Store &st) {
                         tables.readKeys(st);
                     }});
    file.readConfiguration(store, false);
    file.readMap(store);
    // Until here s.tables still holds base's grids, since the callback fills only the local
    // tables.
    s.tables = gridsOf(tables);
    return s;
}
