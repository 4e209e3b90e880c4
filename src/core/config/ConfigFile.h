#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class Catalogues;
class Configuration_Class;
class Key_Store;
struct LiveData;

// A car's configuration file: the record's keys in their fixed order, the car and owner texts,
// the remote-control table and the tables other parts keep there (plugged in as sections).
class ConfigFile {
public:
    using TextLookup = std::function<QString(const QString &key)>;

    // Places in the file where other parts write and read their own keys.
    enum class Slot {
        CorrectionTables, // after the error snapshot; read with the configuration
        CalibrationMap,   // after the priming and dry-start tables; read with the map
    };
    struct Section {
        Slot slot;
        // Writes its keys; remark(key) gives a remark in the language of this write.
        std::function<void(Key_Store &, const TextLookup &remark)> write;
        std::function<void(Key_Store &)> read;
    };

    // The error word and live values the file keeps while an error is current.
    static constexpr int SnapshotValueCount = 10;
    struct ErrorSnapshot {
        int errorWord = 0;
        std::array<int, SnapshotValueCount> values{}; // in the order of snapshotKeys()
    };
    static const std::array<const char *, SnapshotValueCount> &snapshotKeys();
    // The snapshot of a reply: its measured values with the error word and injector mask.
    static ErrorSnapshot snapshotOf(const LiveData &data, quint16 errorWord, quint8 injectors);
    // A snapshot read back: each value as the file holds it, nothing where the file lacks it
    // or holds no number in the value's range.
    using SnapshotRead = std::array<std::optional<int>, SnapshotValueCount>;
    static SnapshotRead readErrorSnapshot(Key_Store &store);
    // The measured values a snapshot holds, into data (the others stay).
    static void putMeasuredValues(const SnapshotRead &snapshot, LiveData &data);
    static constexpr int SnapshotErrorWord = 8;
    static constexpr int SnapshotInjectors = 9;

    // What a load reads, by the Save_Load_Data setting and the active tab.
    enum class LoadScope {
        ConfigurationAndMap,  // Save_Load_Data on
        Configuration,        // off, Configuration tab
        IdentificationAndMap, // off, Calibration tab
        Nothing,              // off, any other tab
    };
    enum class Tab { Configuration, Calibration, Other };
    static LoadScope scopeFor(bool saveLoadData, Tab activeTab);

    ConfigFile(Configuration_Class &record, Catalogues &catalogues);

    void setCodePage(const QString &codePage) { codePage_ = codePage; }
    // Remarks of the written keys (current language, or English with the English menu).
    void setRemarkLookup(TextLookup lookup) { remark_ = std::move(lookup); }
    // Texts written as values (the error snapshot's descriptions).
    void setTextLookup(TextLookup lookup) { text_ = std::move(lookup); }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Date_Save from today's date; the system's short date by default.
    void setDateFormatter(std::function<QString(const QDate &)> format) {
        dateFormat_ = std::move(format);
    }
    void setErrorSnapshotSource(std::function<ErrorSnapshot()> source) {
        snapshot_ = std::move(source);
    }
    void addSection(Section section) { sections_.push_back(std::move(section)); }

    QDateTime now() const;

    // Save_Config to path: Date_Save from the clock, then every key in the file's order into
    // the existing file (its other keys stay in place), written whole or not at all. On failure
    // the record and the file stay as they were and errorString() says why.
    bool Save_Config(const QString &path);
    // Load_Config from path. False (and nothing changed) when the file cannot be read or holds
    // no configuration key at all (badData() then tells it apart).
    bool Load_Config(const QString &path, LoadScope scope, bool ecuConnected);
    // The same from an open store (a file's bytes parsed in memory).
    bool Load_Config(Key_Store &store, LoadScope scope, bool ecuConnected);
    // The last load was refused because the file holds no configuration key: "bad data".
    bool badData() const { return badData_; }
    // Whether a store holds at least one key of the configuration record.
    static bool holdsConfiguration(const Key_Store &store);
    // Only the car and owner texts (after a configuration transfer).
    bool readCarAndOwner(const QString &path);
    // The start-up read: the configuration, identification included, and the map.
    bool readAtStart(const QString &path);

    // The firmware loader's safety copy: a new file (nothing of an old one kept) with the keys
    // from the identification to the calibration map, without the error-record settings;
    // Date_Save stays. Written whole or not at all.
    bool saveCopy(const QString &path);

    QString errorString() const { return error_; }

    // Date_Save's form: day, month and four-digit year in the order and with the separator of
    // the locale's short date, always 10 characters.
    static QString shortDate(const QDate &date, const QLocale &locale);

    // The keys into an open store, in the file's order; UpToMap stops after the calibration map.
    enum class Extent { Whole, UpToMap };
    void writeKeys(Key_Store &store, Extent extent = Extent::Whole) const;
    // The configuration read: identification (while not connected), configuration keys, car
    // and owner texts, correction and priming tables.
    void readConfiguration(Key_Store &store, bool ecuConnected);
    void readIdentification(Key_Store &store);
    void readMap(Key_Store &store);
    // The error-record settings (OBD_ON is not one of them); a key the store lacks or holds
    // no value of its type for leaves its field. Returns how many were taken.
    int readErrorRecords(Key_Store &store);

private:
    void writeRemoteControl(Key_Store &store) const;
    void writeErrorSnapshot(Key_Store &store) const;
    void writeSlot(Key_Store &store, Slot slot) const;
    void readSlot(Key_Store &store, Slot slot);
    void readConfigurationKeys(Key_Store &store);
    void readCarAndOwner(Key_Store &store);
    void readRemoteControl(Key_Store &store);
    bool catalogueAccepts(const QString &key, const QString &text) const;
    QString remark(const QString &key) const;
    QString text(const QString &key) const;

    Configuration_Class &record_;
    Catalogues &catalogues_;
    QString codePage_;
    TextLookup remark_;
    TextLookup text_;
    std::function<QDateTime()> clock_;
    std::function<QString(const QDate &)> dateFormat_;
    std::function<ErrorSnapshot()> snapshot_;
    std::vector<Section> sections_;
    QString error_;
    bool badData_ = false;
};
