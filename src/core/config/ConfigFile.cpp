/*
 * Writes a configuration record to a key file and reads it back, with the field table deciding
 * which keys exist and in what order. Saving walks the table and slips the remote-control levels,
 * the error snapshot and the registered sections in where the group changes. Loading first makes
 * sure that the store holds at least one known key, and then the scope selects which parts are
 * read. Identification and the catalogue rules come before the configuration keys, because names
 * in the file are checked against the catalogue lists. Keys absent from the file mostly leave the
 * record as it was; identification and the owner's data are reset instead.
 */
#include "config/ConfigFile.h"

#include "config/Catalogues.h"
#include "config/ConfigFieldTable.h"
#include "config/Configuration_Class.h"
#include "config/Key_Store.h"
#include "link/LiveData.h"

#include <QLocale>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

using Group = ConfigField::Group;

// These two stand in for CR and LF inside a value, so that a text of several lines still fits on
// one line of the file.
constexpr QChar CodedCr(0x1D);
constexpr QChar CodedLf(0x1A);

// A value as the reader will see it again: line breaks would end the line and "{" the value,
// and the reader trims blanks and control characters at both ends.
QString storable(QString text) {
    // The coded characters are themselves below 0x20, so the trimming further down removes them at
    // the ends: "abc" followed by a line break is stored as "abc", and only breaks inside the text
    // survive.
    text.replace(QLatin1Char('\r'), CodedCr);
    text.replace(QLatin1Char('\n'), CodedLf);
    text.replace(QLatin1Char('{'), QLatin1Char('('));
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop when the ends meet, so a text made up only of blanks gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Only 8 and 16 have an effect, and any other width returns the value as it is. The result is
// never negative for those two: -1 becomes 255 with 8 bits and 65535 with 16.
int lowBits(int value, int bits) {
    if (bits == 8)
        return value & 0xFF;
    if (bits == 16)
        return value & 0xFFFF;
    return value;
}

// A level sensor the catalogue lacks keeps its flags and thresholds too: they belong to it.
const QStringList &levelSensorKeys() {
    static const QStringList keys{QStringLiteral("Level_Invert"), QStringLiteral("Level_90"),
                                  QStringLiteral("Level1"),       QStringLiteral("Level2"),
                                  QStringLiteral("Level3"),       QStringLiteral("Level4"),
                                  QStringLiteral("Level5")};
    return keys;
}

// Shared by the writer, the reader and the test for whether the file has such keys at all, so the
// three cannot drift apart.
constexpr QStringView RcKeyPrefix = u"RC_Level_";

QString rcKey(int n) {
    return RcKeyPrefix.toString() + QString::number(n);
}

} // namespace

// The order is a contract with snapshotOf() and putMeasuredValues(), which use the same positions:
// first the measured values, then the error word and the injector mask.
const std::array<const char *, ConfigFile::SnapshotValueCount> &ConfigFile::snapshotKeys() {
    static const std::array<const char *, SnapshotValueCount> keys{"OBD_Current_Injectors",
                                                                   "OBD_Current_Pump",
                                                                   "OBD_Current_Solenoid",
                                                                   "PressVolt_Total",
                                                                   "PressInject_Total",
                                                                   "Power_Total",
                                                                   "RPM_Total",
                                                                   "TempAUX1_Total",
                                                                   "OBD_Error_Mode",
                                                                   "OBD_Error_Injectors"};
    return keys;
}

// The error word is placed twice: as a member of its own, which writeErrorSnapshot() tests, and
// among the values, which it writes out.
ConfigFile::ErrorSnapshot ConfigFile::snapshotOf(const LiveData &data, quint16 errorWord,
                                                 quint8 injectors) {
    return {errorWord,
            {data.auxVolt1, data.auxVolt2, data.auxVolt3, data.pressVolt, data.pressure,
             data.supplyVolt, data.rpm, data.aux1Temp, errorWord, injectors}};
}

// Each position stays empty when its key is absent or its number is out of range, so one bad value
// does not spoil the others.
ConfigFile::SnapshotRead ConfigFile::readErrorSnapshot(Key_Store &store) {
    SnapshotRead read;
    for (int i = 0; i < SnapshotValueCount; ++i) {
        const auto value = store.Store_Get_Int(QLatin1String(snapshotKeys()[size_t(i)]));
        if (!value)
            continue;
        // The word and mask are unsigned; the measured values are 16-bit readings.
        const int min = i >= SnapshotErrorWord ? 0 : -32768;
        // The upper limit for measured values is the unsigned one, so a reading passes in signed
        // or unsigned form: -5 and 65531 are both accepted and kept as they are. An injector mask
        // of 256 is dropped.
        const int max = i == SnapshotInjectors ? 0xFF : 0xFFFF;
        if (*value >= min && *value <= max)
            read[size_t(i)] = *value;
    }
    return read;
}

// Overwrites only the readings that the snapshot has; the others keep what they hold in data. The
// error word and the mask are not copied, because the array ends before them.
void ConfigFile::putMeasuredValues(const SnapshotRead &snapshot, LiveData &data) {
    std::array<int *, SnapshotErrorWord> fields{&data.auxVolt1,  &data.auxVolt2, &data.auxVolt3,
                                                &data.pressVolt, &data.pressure, &data.supplyVolt,
                                                &data.rpm,       &data.aux1Temp};
    for (size_t i = 0; i < fields.size(); ++i) {
        if (snapshot[i])
            *fields[i] = *snapshot[i];
    }
}

// A set saveLoadData outranks the tab. For Tab::Other the result is Nothing, with which
// Load_Config still checks the content but changes nothing in the record.
ConfigFile::LoadScope ConfigFile::scopeFor(bool saveLoadData, Tab activeTab) {
    if (saveLoadData)
        return LoadScope::ConfigurationAndMap;
    switch (activeTab) {
    case Tab::Configuration:
        return LoadScope::Configuration;
    case Tab::Calibration:
        return LoadScope::IdentificationAndMap;
    case Tab::Other:
        break;
    }
    return LoadScope::Nothing;
}

ConfigFile::ConfigFile(Configuration_Class &record, Catalogues &catalogues)
    : record_(record)
    , catalogues_(catalogues) {}

// An installed clock_ replaces the system time, which makes the date of a save predictable.
QDateTime ConfigFile::now() const {
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

// Takes the order of the parts and the separator from the locale's short format but always writes
// two-digit day and month and a four-digit year. The format "M/d/yy" thus becomes "MM/dd/yyyy".
QString ConfigFile::shortDate(const QDate &date, const QLocale &locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QChar separator = QLatin1Char('.');
    // The first character that is neither a letter nor a quote serves as the separator; a full
    // stop is used if the format has none.
    for (QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    }
    struct Part {
        qsizetype at;
        QString text;
    };
    std::array<Part, 3> parts{Part{format.indexOf(QLatin1Char('d')), QStringLiteral("dd")},
                              Part{format.indexOf(QLatin1Char('M')), QStringLiteral("MM")},
                              Part{format.indexOf(QLatin1Char('y')), QStringLiteral("yyyy")}};
    // Sorting by position gives the locale's order. In "M/d/yy" the positions are M 0, d 2 and y
    // 4. A part missing from the format has position -1 and goes first.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part &a, const Part &b) { return a.at < b.at; });
    QStringList order;
    for (const Part &p : parts)
        order << p.text;
    return date.toString(order.join(separator));
}

// Remarks end up in the file like values do and so go through the same clean-up. Without a lookup
// function the remark is empty.
QString ConfigFile::remark(const QString &key) const {
    return remark_ ? storable(remark_(key)) : QString();
}

QString ConfigFile::text(const QString &key) const {
    return text_ ? text_(key) : QString();
}

// Opens the file at path if there is one and sets the keys in it, whereas saveCopy() starts from
// an empty store. On failure it returns false with the reason in error_.
bool ConfigFile::Save_Config(const QString &path) {
    error_.clear();
    const QString oldDate = record_.Date_Save;
    const QDate today = now().date();
    // Has to be set before writeKeys(), since Date_Save is itself a row of the table and goes into
    // the file.
    record_.Date_Save = dateFormat_ ? dateFormat_(today) : shortDate(today, QLocale::system());
    Key_Store store(codePage_);
    if (!store.Store_Open_Or_New(path)) {
        error_ = store.errorString();
        // Nothing was saved, so the record gets its former date back; the second failure path does
        // the same.
        record_.Date_Save = oldDate;
        return false;
    }
    writeKeys(store);
    if (!store.Store_Save(path)) {
        error_ = store.errorString();
        record_.Date_Save = oldDate;
        return false;
    }
    return true;
}

// Leaves Date_Save alone, so making a copy does not count as a save. The output ends after the
// calibration map and has no error-record settings.
bool ConfigFile::saveCopy(const QString &path) {
    error_.clear();
    Key_Store store(codePage_);
    writeKeys(store, Extent::UpToMap);
    if (!store.Store_Save(path)) {
        error_ = store.errorString();
        return false;
    }
    return true;
}

// Starts with Group::Memory as a mark for "no group yet", so that the first row written already
// counts as a change of group.
void ConfigFile::writeKeys(Key_Store &store, Extent extent) const {
    Group current = Group::Memory;
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (!f.hasKey())
            continue;
        // The extra parts go in ahead of the first key of the new group: remote control before
        // ShiftOrder, snapshot and correction tables before PrimingDryStart, the calibration map
        // before ErrorRecords.
        if (f.group != current) {
            current = f.group;
            if (current == Group::ShiftOrder)
                writeRemoteControl(store);
            if (current == Group::PrimingDryStart) {
                writeErrorSnapshot(store);
                writeSlot(store, Slot::CorrectionTables);
            }
            if (current == Group::ErrorRecords) {
                writeSlot(store, Slot::CalibrationMap);
                // Leaving at the first ErrorRecords row means that the map has just been written
                // and none of that group's keys has.
                if (extent == Extent::UpToMap)
                    return;
            }
        }
        // Only identification keys get a remark, looked up under the key plus "_Rem", for example
        // Program_Name_Rem.
        const QString rem =
            f.group == Group::Identification ? remark(f.key + QStringLiteral("_Rem")) : QString();
        const QVariant value = f.value(record_);
        switch (f.type) {
        case ConfigField::Type::Int:
            store.Store_Set_Int(f.key, value.toInt(), rem);
            break;
        case ConfigField::Type::Bool:
            store.Store_Set_Bool(f.key, value.toBool(), rem);
            break;
        case ConfigField::Type::Text:
            store.Store_Set(f.key, storable(value.toString()), rem);
            break;
        }
    }
}

// Counting starts at 1, here and in readRemoteControl(), so element 0 of RC_Level is neither saved
// nor restored.
void ConfigFile::writeRemoteControl(Key_Store &store) const {
    for (int n = 1; n < Configuration_Class::RC_Level_Size; ++n)
        store.Store_Set_Int(rcKey(n), record_.RC_Level[size_t(n)]);
}

// Writes nothing while the error word is 0. With OBD_ON set, all the snapshot values are written
// under the keys that readErrorSnapshot() looks for.
void ConfigFile::writeErrorSnapshot(Key_Store &store) const {
    const ErrorSnapshot snapshot = snapshot_ ? snapshot_() : ErrorSnapshot{};
    if (snapshot.errorWord == 0)
        return;
    // With error recording off, only bits 0 and 1 are reported, as texts: a word of 0x03 writes
    // both lines, and 0x04 writes neither.
    if (!record_.OBD_ON) {
        if (snapshot.errorWord & 0x01)
            store.Store_Set(QStringLiteral("ERROR_TempAUX1"),
                            storable(text(QStringLiteral("Memo_ERR_TempAUX1"))),
                            QStringLiteral("AUX-1 temperature sensor"));
        if (snapshot.errorWord & 0x02)
            store.Store_Set(QStringLiteral("ERROR_PressInject"),
                            storable(text(QStringLiteral("Memo_ERR_PressInject"))),
                            QStringLiteral("Injection pressure sensor"));
        return;
    }
    for (int i = 0; i < SnapshotValueCount; ++i)
        store.Store_Set_Int(QLatin1String(snapshotKeys()[size_t(i)]), snapshot.values[size_t(i)]);
}

// Runs the sections of this slot in the order of sections_ and passes over those without a writer.
// The lookup captures this, so a section must not keep it beyond the life of this object.
void ConfigFile::writeSlot(Key_Store &store, Slot slot) const {
    const TextLookup rem = [this](const QString &key) { return remark(key); };
    for (const Section &s : sections_) {
        if (s.slot == slot && s.write)
            s.write(store, rem);
    }
}

void ConfigFile::readSlot(Key_Store &store, Slot slot) {
    for (const Section &s : sections_) {
        if (s.slot == slot && s.read)
            s.read(store);
    }
}

// Clearing badData_ first lets a caller tell the two failures apart: it stays false when the file
// cannot be opened and becomes true when the content is not a configuration.
bool ConfigFile::Load_Config(const QString &path, LoadScope scope, bool ecuConnected) {
    error_.clear();
    badData_ = false;
    Key_Store store(codePage_);
    if (!store.Store_Open(path)) {
        error_ = store.errorString();
        return false;
    }
    return Load_Config(store, scope, ecuConnected);
}

// One recognised key is enough, in any case of letters. Memory names do not count, because they
// are not keys of the file.
bool ConfigFile::holdsConfiguration(const Key_Store &store) {
    const QStringList keys = store.keys();
    return std::any_of(keys.cbegin(), keys.cend(), [](const QString &key) {
        const ConfigField *field = ConfigFieldTable::find(key);
        return field && field->group != ConfigField::Group::Memory;
    });
}

// The content check comes before any reading, so a refused store leaves the record unchanged.
bool ConfigFile::Load_Config(Key_Store &store, LoadScope scope, bool ecuConnected) {
    error_.clear();
    // Any text file would otherwise "load" as a configuration with a strange car number.
    badData_ = !holdsConfiguration(store);
    if (badData_) {
        error_ = QStringLiteral("No configuration data");
        return false;
    }
    switch (scope) {
    case LoadScope::ConfigurationAndMap:
        readConfiguration(store, ecuConnected);
        readMap(store);
        break;
    case LoadScope::Configuration:
        readConfiguration(store, ecuConnected);
        break;
    case LoadScope::IdentificationAndMap:
        // With an ECU connected the record keeps the identification it already has, and the rules
        // below are applied to that instead of to what the file says.
        if (!ecuConnected)
            readIdentification(store);
        catalogues_.applyRules(record_, ecuConnected);
        readMap(store);
        break;
    case LoadScope::Nothing:
        break;
    }
    return true;
}

// Does without the check for configuration keys and sets no error text. Once the file opens, the
// owner's fields are cleared even if it has none of them.
bool ConfigFile::readCarAndOwner(const QString &path) {
    Key_Store store(codePage_);
    if (!store.Store_Open(path))
        return false;
    readCarAndOwner(store);
    return true;
}

// Reads as if no ECU were connected, so the identification comes from the file. A failure is
// reported only by the return value; error_ and badData_ are not touched.
bool ConfigFile::readAtStart(const QString &path) {
    Key_Store store(codePage_);
    if (!store.Store_Open(path) || !holdsConfiguration(store))
        return false;
    readConfiguration(store, false);
    readMap(store);
    return true;
}

void ConfigFile::readConfiguration(Key_Store &store, bool ecuConnected) {
    if (!ecuConnected)
        readIdentification(store);
    // The catalogues follow the firmware the file names before its choices are checked.
    catalogues_.applyRules(record_, ecuConnected);
    readConfigurationKeys(store);
    readCarAndOwner(store);
    // readConfigurationKeys() passes over this group, so it is read here, with the same masking
    // and the same rule that an absent key changes nothing.
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (f.group != Group::PrimingDryStart)
            continue;
        if (const auto value = store.Store_Get_Int(f.key))
            f.setValue(record_, lowBits(*value, f.bits));
    }
    readSlot(store, Slot::CorrectionTables);
}

// Absent keys give an empty text or 0 instead of keeping the old value, so no part of a previous
// firmware's identity is left over. Version_Code has to be worked out again because it follows
// from Program_Version.
void ConfigFile::readIdentification(Key_Store &store) {
    record_.Program_Name =
        store.Store_Find(QStringLiteral("Program_Name")).value_or(Key_Store::Entry{}).value;
    record_.Program_Version =
        store.Store_Find(QStringLiteral("Program_Version")).value_or(Key_Store::Entry{}).value;
    record_.Program_Date =
        store.Store_Find(QStringLiteral("Program_Date")).value_or(Key_Store::Entry{}).value;
    record_.Work_Gas = store.Store_Get_Int(QStringLiteral("Work_Gas")).value_or(0);
    record_.Work_Petrol = store.Store_Get_Int(QStringLiteral("Work_Petrol")).value_or(0);
    record_.Version_Code = Configuration_Class::versionCodeOf(record_.Program_Version);
}

// Reads four groups in table order. A key that is absent or cannot be read as its type leaves the
// field as it was.
void ConfigFile::readConfigurationKeys(Key_Store &store) {
    QSet<QString> keep;
    Group current = Group::Memory;
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (f.group != Group::Configuration && f.group != Group::Extended &&
            f.group != Group::DualInjection && f.group != Group::ShiftOrder)
            continue;
        if (f.group != current) {
            current = f.group;
            if (current == Group::ShiftOrder)
                readRemoteControl(store);
        }
        // The set is filled only when Level_Type is refused, so this works because that row comes
        // before the rows it protects.
        if (keep.contains(f.key))
            continue;
        switch (f.type) {
        case ConfigField::Type::Int:
            if (const auto value = store.Store_Get_Int(f.key))
                f.setValue(record_, lowBits(*value, f.bits));
            break;
        case ConfigField::Type::Bool:
            if (const auto value = store.Store_Get_Bool(f.key))
                f.setValue(record_, *value);
            break;
        case ConfigField::Type::Text: {
            const auto entry = store.Store_Find(f.key);
            if (!entry)
                break;
            // A name the catalogue lacks is ignored and the record keeps its own choice. Only text
            // rows are tested; numbers marked as coming from the catalogue are stored as read.
            if (f.catalogue && !catalogueAccepts(f.key, entry->value)) {
                if (f.key == QLatin1String("Level_Type"))
                    keep.unite(QSet<QString>(levelSensorKeys().begin(), levelSensorKeys().end()));
                break;
            }
            f.setValue(record_, entry->value);
            // The lambda scale has no key of its own: it comes with the sensor.
            if (f.key == QLatin1String("Lambda_Type"))
                catalogues_.Choose_Lambda(
                    record_, Catalogues::positionOf(catalogues_.lambdaNames(), entry->value));
            break;
        }
        }
    }
}

// None of the load scopes reads this group, so loading a configuration does not replace these
// settings by this route. The result counts the fields taken, and 0 means that the store had no
// usable value for any of them.
int ConfigFile::readErrorRecords(Key_Store &store) {
    int taken = 0;
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (f.group != Group::ErrorRecords)
            continue;
        switch (f.type) {
        case ConfigField::Type::Int:
            if (const auto value = store.Store_Get_Int(f.key)) {
                f.setValue(record_, lowBits(*value, f.bits));
                ++taken;
            }
            break;
        case ConfigField::Type::Bool:
            if (const auto value = store.Store_Get_Bool(f.key)) {
                f.setValue(record_, *value);
                ++taken;
            }
            break;
        case ConfigField::Type::Text:
            if (const auto entry = store.Store_Find(f.key)) {
                f.setValue(record_, entry->value);
                ++taken;
            }
            break;
        }
    }
    return taken;
}

// Without any key of this prefix the levels stay as they are. Otherwise each one present is cut to
// 8 bits to fit its element, and gaps leave the old level.
void ConfigFile::readRemoteControl(Key_Store &store) {
    if (!store.hasKeyStartingWith(RcKeyPrefix))
        return;
    for (int n = 1; n < Configuration_Class::RC_Level_Size; ++n) {
        if (const auto value = store.Store_Get_Int(rcKey(n)))
            record_.RC_Level[size_t(n)] = std::uint8_t(lowBits(*value, 8));
    }
}

// Clearing first keeps the data of the previous car and owner from remaining where the new file
// has no such key.
void ConfigFile::readCarAndOwner(Key_Store &store) {
    record_.clearCarAndOwner();
    for (const ConfigField &f : ConfigFieldTable::fields()) {
        if (f.group != Group::CarOwner)
            continue;
        if (const auto entry = store.Store_Find(f.key))
            f.setValue(record_, entry->value);
    }
}

void ConfigFile::readMap(Key_Store &store) {
    readSlot(store, Slot::CalibrationMap);
}

// Each key is matched to its own list, so another catalogue text row in the table needs a branch
// here; with no branch the list stays empty.
bool ConfigFile::catalogueAccepts(const QString &key, const QString &text) const {
    QStringList names;
    if (key == QLatin1String("RPM_Divider"))
        names = catalogues_.RPM_Dividers;
    else if (key == QLatin1String("Inject_Type"))
        names = catalogues_.injectTypeNames();
    else if (key == QLatin1String("Pump_Type"))
        names = catalogues_.pumpNames();
    else if (key == QLatin1String("Level_Type"))
        names = catalogues_.levelSensorNames();
    else if (key == QLatin1String("MAP_Sensor_Type"))
        names = catalogues_.mapSensorNames();
    else if (key == QLatin1String("Lambda_Type"))
        names = catalogues_.lambdaNames();
    // Only a position above 0 is accepted, so an entry at position 0 does not count as a valid
    // choice.
    return Catalogues::positionOf(names, text) > 0;
}
