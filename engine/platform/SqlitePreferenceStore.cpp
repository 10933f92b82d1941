// SQLite-backed preferences. Values keep their type (integer or text) in an untyped column; every
// statement binds its key and value, so no stored text ever becomes SQL.
#include "engine/platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

const char* const kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::string ErrorOf(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

// Runs a statement that returns at most one text row; the row's first column, or an error.
bool QueryText(sqlite3* db, const char* sql, std::string& out, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = ErrorOf(db);
        return false;
    }
    const int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    if (!ok) error = ErrorOf(db);
    sqlite3_finalize(statement);
    return ok;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%SZ", &utc);
    return buffer;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the file (and its WAL companions, which must never be replayed into a fresh store)
// aside under a free name; returns the new name of the main file, or empty with the reason.
fs::path MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    if (Exists(file)) {
        fs::rename(file, target, ec);
        if (ec) {
            error = "cannot move it aside: " + ec.message();
            return {};
        }
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = file.string() + suffix;
        if (!Exists(companion)) continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) {
            // A stale WAL next to a fresh file would be replayed into it; better no fresh file.
            error = "cannot move " + companion.string() + " aside: " + ec.message();
            return {};
        }
    }
    return fs::path(target);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(fs::path file) : file_(std::move(file)) {
    std::string reason = OpenFile(file_.string());
    if (reason.empty()) return;
    Close();

    std::string line = "preference store " + file_.string() + " cannot be used (" + reason + ")";
    std::string moveError;
    movedAside_ = MoveAside(file_, moveError);
    std::string freshError = moveError;
    if (!movedAside_.empty()) {
        line += "; moved aside to " + movedAside_.string();
        freshError = OpenFile(file_.string());
        if (freshError.empty()) {
            Log::Error(line + "; starting with a fresh store");
            return;
        }
        Close();
    }
    line += "; " + freshError + "; progress is kept in memory for this run only";
    inMemory_ = true;
    const std::string memoryError = OpenFile(":memory:");
    if (!memoryError.empty()) line += " (in-memory store failed too: " + memoryError + ")";
    Log::Error(line);
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

void SqlitePreferenceStore::Close() {
    for (sqlite3_stmt** statement : {&get_, &setInt_, &setText_, &delete_, &deleteAll_, &all_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqlitePreferenceStore::OpenFile(const std::string& target) {
    const bool memory = target == ":memory:";
    if (!memory) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(target, ec);
        if (status.type() == fs::file_type::directory) return "a directory is in its place";
        if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular) {
            return "not a regular file";
        }
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(target.c_str(), &db_, flags, nullptr) != SQLITE_OK) return ErrorOf(db_);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // A few hundred small keys: SQLite's per-connection pool of small allocations (some 120 KiB,
    // all of it touched when set up) buys nothing here.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
    // Until the file has passed its checks, closing must not delete a WAL that may hold the
    // player's last writes: it is moved aside with the file instead.
    int keepWal = 1;
    if (!memory) sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
    if (!memory && sqlite3_db_readonly(db_, "main") != 0) return "the file is read-only";

    std::string value;
    std::string error;
    if (!QueryText(db_, "PRAGMA quick_check", value, error)) return error;
    if (value != "ok") return "integrity check failed: " + value;
    if (!memory) {
        if (!QueryText(db_, "PRAGMA journal_mode=WAL", value, error)) return error;
        if (value != "wal") return "cannot use a write-ahead journal (journal mode " + value + ")";
    }
    if (!QueryText(db_, "PRAGMA synchronous=FULL", value, error)) return error;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return ErrorOf(db_);

    // One write and read back, so a folder or file we cannot write to shows now and not at the
    // player's first win.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return ErrorOf(db_);
    }

    keepWal = 0;
    if (!memory) sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);

    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Statement statements[] = {
        {&get_, "SELECT value FROM prefs WHERE key = ?1"},
        {&setInt_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&setText_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        {&all_, "SELECT key, value FROM prefs ORDER BY key"},
    };
    for (const Statement& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK) {
            return ErrorOf(db_);
        }
    }
    return {};
}

namespace {

bool BindKey(sqlite3_stmt* statement, std::string_view key) {
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Steps a bound read; SQLITE_ROW with the value column, SQLITE_DONE when absent, else an error.
int StepRead(sqlite3_stmt* statement) { return sqlite3_step(statement); }

}  // namespace

int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) {
    if (get_ == nullptr) return defaultValue;
    int result = defaultValue;
    if (BindKey(get_, key)) {
        const int rc = StepRead(get_);
        if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(get_, 0);
            if (value >= INT_MIN && value <= INT_MAX) result = static_cast<int>(value);
        } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            Log::Error("preference store " + file_.string() + ": cannot read \"" + std::string(key) +
                       "\": " + ErrorOf(db_));
        }
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return result;
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::string result(defaultValue);
    if (get_ == nullptr) return result;
    if (BindKey(get_, key)) {
        const int rc = StepRead(get_);
        if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
            result.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(get_, 0)));
        } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            Log::Error("preference store " + file_.string() + ": cannot read \"" + std::string(key) +
                       "\": " + ErrorOf(db_));
        }
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return result;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
    if (get_ == nullptr) return false;
    const bool found = BindKey(get_, key) && StepRead(get_) == SQLITE_ROW;
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found;
}

bool SqlitePreferenceStore::Write(sqlite3_stmt* statement, std::string_view key, std::string_view what) {
    // Outside an explicit transaction each statement commits on its own (WAL, synchronous=FULL),
    // and a failed one rolls back, leaving every stored value as it was.
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        Log::Error("preference store " + file_.string() + ": cannot " + std::string(what) + " \"" + std::string(key) +
                   "\": " + ErrorOf(db_));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    if (setInt_ == nullptr) return false;
    if (!BindKey(setInt_, key) || sqlite3_bind_int(setInt_, 2, value) != SQLITE_OK) {
        sqlite3_reset(setInt_);
        Log::Error("preference store " + file_.string() + ": cannot write \"" + std::string(key) +
                   "\": " + ErrorOf(db_));
        return false;
    }
    return Write(setInt_, key, "write");
}

bool SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (setText_ == nullptr) return false;
    if (!BindKey(setText_, key) ||
        sqlite3_bind_text(setText_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        sqlite3_reset(setText_);
        Log::Error("preference store " + file_.string() + ": cannot write \"" + std::string(key) +
                   "\": " + ErrorOf(db_));
        return false;
    }
    return Write(setText_, key, "write");
}

bool SqlitePreferenceStore::DeleteKey(std::string_view key) {
    if (delete_ == nullptr) return false;
    if (!BindKey(delete_, key)) {
        sqlite3_reset(delete_);
        return false;
    }
    return Write(delete_, key, "delete");
}

bool SqlitePreferenceStore::DeleteAll() {
    if (deleteAll_ == nullptr) return false;
    return Write(deleteAll_, "*", "delete");
}

std::vector<std::pair<std::string, PreferenceValue>> SqlitePreferenceStore::All() {
    std::vector<std::pair<std::string, PreferenceValue>> out;
    if (all_ == nullptr) return out;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        std::string name(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 0)));
        if (sqlite3_column_type(all_, 1) == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(all_, 1);
            if (value >= INT_MIN && value <= INT_MAX)
                out.emplace_back(std::move(name), PreferenceValue(static_cast<int>(value)));
        } else if (sqlite3_column_type(all_, 1) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all_, 1));
            out.emplace_back(std::move(name),
                             PreferenceValue(std::string(text != nullptr ? text : "",
                                                         static_cast<std::size_t>(sqlite3_column_bytes(all_, 1)))));
        }
    }
    if (rc != SQLITE_DONE) Log::Error("preference store " + file_.string() + ": cannot list keys: " + ErrorOf(db_));
    sqlite3_reset(all_);
    return out;
}

}  // namespace Engine
