// The game's preference store: one SQLite file in the data folder, WAL journal, synchronous=FULL,
// every write its own committed transaction, so a crash or kill loses nothing already written.
// Only a file proven damaged is moved aside. A file that is merely locked, read-only or on a full
// disk stays where it is: the game plays on what could be read, keeps new values in memory, tells
// the player that progress is not being saved, and tries the file again on later writes.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class SqlitePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* FileName = "prefs.sqlite";

    // How long one attempt waits for another process's lock: at start-up, and on each later write
    // while the file is held (shorter, so a held file does not stall every win).
    static constexpr int kOpenWaitMs = 2000;
    static constexpr int kRetryWaitMs = 250;

    // Opens (or creates) the store file. A damaged file (not a database, failing its integrity
    // check, or a schema that cannot hold the values) is reported with one error line, moved aside
    // untouched as "<file>.corrupt-<UTC time>" (with its -wal and -shm companions) and replaced by
    // a fresh store. Any other failure leaves the file in place and the store runs in memory.
    explicit SqlitePreferenceStore(std::filesystem::path file);
    // The store file of a data folder.
    static std::filesystem::path FileIn(const std::filesystem::path& dataFolder) { return dataFolder / FileName; }

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    bool HasKey(std::string_view key) override;

    // While the file cannot be written these keep the value in memory, try the file again and
    // return false: the value is not durable yet.
    bool SetInt(std::string_view key, int value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    std::vector<std::pair<std::string, PreferenceValue>> All() override;

    bool SavesProgress() const override { return !inMemory_; }

    const std::filesystem::path& File() const { return file_; }
    // True while the values live in memory because the file cannot take writes.
    bool IsInMemory() const { return inMemory_; }
    // True when the file could only be read; no write is tried on it during this run.
    bool IsReadOnly() const { return readOnly_; }
    // Where a damaged file was moved to during opening; empty when nothing was moved.
    const std::filesystem::path& MovedAsideTo() const { return movedAside_; }

    // The open connection, for tests and benchmarks that need to set limits or compare with
    // plain SQLite; game code never uses it.
    sqlite3* Handle() const { return db_; }

private:
    enum class Outcome { Ok, Damaged, Unavailable, ReadOnly };
    struct Opened {
        Outcome outcome = Outcome::Ok;
        std::string reason;
    };

    Opened OpenFile(int waitMs);
    Opened Open(const std::string& uri, int flags, int waitMs);
    Opened OpenForReading(int waitMs);
    void Close();
    bool Prepare();
    // Reads every value of the open connection into memory; false when the file cannot be read.
    bool LoadMemory();
    // Switches to memory after a failure; `line` says what happened.
    void GoToMemory(const std::string& line);
    // While in memory: brings the file back, writes what changed, returns to it on success.
    bool TryFile();
    bool WriteThrough(std::string_view key, const std::optional<PreferenceValue>& value, bool all);
    bool StepWrite(sqlite3_stmt* statement, std::string_view key, std::string_view what, bool quiet);
    bool Remember(std::string_view key, std::optional<PreferenceValue> value, bool all);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    bool inMemory_ = false;
    bool readOnly_ = false;
    bool fileRead_ = false;  // memory_ started from what the file held
    bool clearAll_ = false;  // DeleteAll while in memory
    std::map<std::string, PreferenceValue, std::less<>> memory_;
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> pending_;  // none: deleted
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

}  // namespace Engine
