// The game's preference store: one SQLite file in the data folder, WAL journal, synchronous=FULL,
// every write its own committed transaction, so a crash or kill loses nothing already written.
// A file that cannot be used is moved aside and the store starts fresh; it never stops the game.
#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class SqlitePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* FileName = "prefs.sqlite";

    // Opens (or creates) the store file. An unusable file is reported with one error line, moved
    // aside as "<file>.corrupt-<UTC time>" (with its -wal and -shm companions) and replaced by a
    // fresh store; when even that fails the store keeps its values in memory for this run.
    explicit SqlitePreferenceStore(std::filesystem::path file);
    // The store file of a data folder.
    static std::filesystem::path FileIn(const std::filesystem::path& dataFolder) { return dataFolder / FileName; }

    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    bool HasKey(std::string_view key) override;

    bool SetInt(std::string_view key, int value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    std::vector<std::pair<std::string, PreferenceValue>> All() override;

    const std::filesystem::path& File() const { return file_; }
    // True when no file could be used and the values live only until the process ends.
    bool IsInMemory() const { return inMemory_; }
    // Where an unusable file was moved to during opening; empty when nothing was moved.
    const std::filesystem::path& MovedAsideTo() const { return movedAside_; }

    // The open connection, for tests and benchmarks that need to set limits or compare with
    // plain SQLite; game code never uses it.
    sqlite3* Handle() const { return db_; }

private:
    // Opens `target` with the store's settings; empty on success, else the reason.
    std::string OpenFile(const std::string& target);
    void Close();
    bool Write(sqlite3_stmt* statement, std::string_view key, std::string_view what);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    bool inMemory_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

}  // namespace Engine
