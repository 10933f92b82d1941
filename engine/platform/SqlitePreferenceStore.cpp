// SQLite-backed preferences. Values keep their type (integer or text) in an untyped column; every
// statement binds its key and value, so no stored text ever becomes SQL.
#include "engine/platform/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <ctime>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Stores integer and text preferences in one SQLite table and keeps the game playable from memory
// when the file cannot be used. The constructor opens and tests the file, then settles on the
// file, on a fresh one after moving a damaged one aside, or on memory_. Reads go to the prepared
// statements or to memory_, depending on inMemory_. Writes go through Remember, which on failure
// switches to memory, queues the change in pending_ and lets TryFile replay the queue. Opening,
// reading and closing share db_ and the statement slots, so Close has to run before another Open.
const char* const kSchema = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// An upsert: a new key is inserted and an existing one gets its value replaced, so a write needs
// no lookup first.
const char* const kSet =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
// A key no game code uses, for the write that is rolled back at open.
const char* const kProbeKey = "\x01probe";

// The message is copied into a string because SQLite reuses its buffer on later calls on the
// connection. SQLite leaves the handle null when it cannot allocate one, hence the fixed text.
std::string ErrorOf(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

// Runs a statement that returns at most one text row; the row's first column, or the error code.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    // When the statement yields no row, out keeps its earlier contents and the result is still
    // SQLITE_OK. The text is copied before sqlite3_finalize, which frees the column's memory.
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The format gives 16 characters and a terminator, which fits the buffer. It has no colons or
// slashes, so it can be part of a file name.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%SZ", &utc);
    return buffer;
}

// symlink_status looks at the link itself, so a dangling link counts as existing and its name is
// not taken as free.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Moves the file (and its WAL companions, which must never be replayed into a fresh store)
// aside under a free name; returns the new name of the main file, or empty with the reason.
fs::path MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    std::string target = base;
    // A name is free only if its -wal and -shm forms are free too, because rename replaces an
    // existing file without asking. With the base name taken, the next tries end in "-2" and then
    // "-3".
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

// SQLite's URI form of a path, so that a read-only open can say how it reads.
std::string FileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    // Characters with a meaning in a URI, and those outside printable ASCII, become percent
    // escapes; slashes stay. A file "a b#1" ends as "a%20b%231", since a space is 0x20 and gives
    // hex[2] and hex[0]. Left bare, a '?' or '#' would end the path early. The unsigned char keeps
    // the shift and mask within the hex table for bytes above 0x7f.
    for (const unsigned char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            static const char* const hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

// A column type SQLite gives no affinity, so integers and texts are kept as they were bound.
bool KeepsTypes(std::string type) {
    // SQLite matches type names without regard to case, so "blob" has to pass like "BLOB". A TEXT
    // column fails here: it would hand back the integer 7 as the text "7".
    for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return type.empty() || type.find("BLOB") != std::string::npos;
}

// The low byte of an extended result code is its primary code. SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, which is SQLITE_BUSY.
bool IsLockCode(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }
bool IsDamageCode(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }
bool IsNoWriteCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

}  // namespace

// Each outcome of OpenFile leads to one way of running. Ok uses the file, ReadOnly and Unavailable
// copy what can be read into memory_, and Damaged moves the file aside and tries once more with a
// new one. Every path but Ok ends in GoToMemory with one log line that says why.
SqlitePreferenceStore::SqlitePreferenceStore(fs::path file) : file_(std::move(file)) {
    // A --data-dir that names a regular file: say so by its own name, not by a path inside it.
    if (const fs::path folder = file_.parent_path(); !folder.empty()) {
        std::error_code ec;
        // fs::status follows links, so a link to a folder is accepted. A folder that does not
        // exist passes here and is left for the open to report.
        const fs::file_type type = fs::status(folder, ec).type();
        if (type != fs::file_type::not_found && type != fs::file_type::directory && !ec) {
            GoToMemory("preference store folder " + folder.string() + " is not a folder; progress is kept in memory");
            return;
        }
    }

    Opened opened = OpenFile(kOpenWaitMs);
    switch (opened.outcome) {
        case Outcome::Ok:
            return;
        case Outcome::ReadOnly:
            // This makes TryFile give up at once, so later writes stay in memory without another
            // attempt on the file.
            readOnly_ = true;
            // After this outcome db_ may hold the read-only connection that OpenFile left open, so
            // the values have to be loaded before Close.
            fileRead_ = LoadMemory();
            Close();
            GoToMemory("preference store " + file_.string() + " can only be read (" + opened.reason +
                       "); playing from what it holds, new progress is kept in memory and not saved");
            return;
        case Outcome::Unavailable:
            // The lock was waited for already.
            if (db_ != nullptr) sqlite3_busy_timeout(db_, 0);
            fileRead_ = LoadMemory();
            Close();
            // The first LoadMemory used whatever connection the failed open left behind. If that
            // gave nothing, a separate read-only open is tried without waiting. fileRead_ records
            // whether either worked, and TryFile later uses it to decide whose values win.
            if (!fileRead_ && Exists(file_) && OpenForReading(0).outcome == Outcome::Ok) fileRead_ = LoadMemory();
            Close();
            GoToMemory("preference store " + file_.string() + " cannot be written now (" + opened.reason +
                       "); it is left in place, " + (fileRead_ ? "its values are played from memory, " : "") +
                       "progress is kept in memory and saved once the file takes writes again");
            return;
        case Outcome::Damaged:
            break;
    }
    // The connection has to be gone before the files are renamed. Open left WAL persistence on for
    // a file that failed its checks, so this close does not delete the WAL.
    Close();
    std::string line = "preference store " + file_.string() + " is damaged (" + opened.reason + ")";
    std::string moveError;
    movedAside_ = MoveAside(file_, moveError);
    if (movedAside_.empty()) {
        GoToMemory(line + "; " + moveError + "; progress is kept in memory");
        return;
    }
    line += "; moved aside to " + movedAside_.string();
    opened = OpenFile(kOpenWaitMs);
    if (opened.outcome == Outcome::Ok) {
        Log::Error(line + "; starting with a fresh store");
        return;
    }
    Close();
    // Only a fresh store that cannot be written rules out later attempts; after any other failure
    // TryFile may open it again.
    readOnly_ = opened.outcome == Outcome::ReadOnly;
    fileRead_ = true;  // the fresh file holds nothing
    GoToMemory(line + "; a fresh store cannot be used either (" + opened.reason + "); progress is kept in memory");
}

SqlitePreferenceStore::~SqlitePreferenceStore() { Close(); }

void SqlitePreferenceStore::Close() {
    // Finalizing null does nothing, so Close can be called twice or after a half-finished open.
    // The slots are set back to null because Prepare skips a slot that is filled and would
    // otherwise keep a statement of the closed connection.
    for (sqlite3_stmt** statement : {&get_, &set_, &delete_, &deleteAll_, &all_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePreferenceStore::GoToMemory(const std::string& line) {
    inMemory_ = true;
    Log::Error(line);
}

// Decides whether the path can hold a store at all, then tries to open it for writing. If writing
// is refused, it finds out whether the file can at least be read. On ReadOnly for an existing
// file, db_ is left as a working read connection.
SqlitePreferenceStore::Opened SqlitePreferenceStore::OpenFile(int waitMs) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(file_, ec).type();
    // The type is that of the entry itself, so a symbolic link is reported as not a regular file.
    // The constructor's rename then moves the link and not what it points to.
    if (type == fs::file_type::directory) return {Outcome::Damaged, "a directory is in its place"};
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
        return {Outcome::Damaged, "not a regular file"};
    }
    Opened opened = Open(file_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, waitMs);
    // A file that was not there before has nothing to read, so the failure to create it is
    // returned as it is.
    if (opened.outcome != Outcome::ReadOnly || type == fs::file_type::not_found) return opened;
    Close();
    const Opened reading = OpenForReading(waitMs);
    // The reason passed on is why writing failed, because the read that followed succeeded.
    if (reading.outcome == Outcome::Ok) return {Outcome::ReadOnly, opened.reason};
    if (reading.outcome == Outcome::Damaged) return reading;
    return {Outcome::Unavailable, opened.reason};
}

SqlitePreferenceStore::Opened SqlitePreferenceStore::OpenForReading(int waitMs) {
    // A WAL file needs its shared-memory file, which a folder we may not write or a full disk
    // cannot give; then the file is read as it stands.
    Opened reading;
    // mode=ro is tried first because it respects locks and the WAL. immutable=1 tells SQLite that
    // the file cannot change, so it takes no locks and needs no shared-memory file. A damaged
    // result ends the loop, as another way of reading would not mend it.
    for (const char* how : {"mode=ro", "immutable=1"}) {
        reading = Open(FileUri(file_, how), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, waitMs);
        if (reading.outcome == Outcome::Ok || reading.outcome == Outcome::Damaged) return reading;
        Close();
    }
    return reading;
}

// Expects db_ to be null, since sqlite3_open_v2 overwrites it. The steps go from harmless to
// lasting: integrity check, table layout, table creation, a trial write, and last the journal
// mode. On failure db_ stays set so the caller can still read through it, and the caller has to
// Close it.
SqlitePreferenceStore::Opened SqlitePreferenceStore::Open(const std::string& target, int flags, int waitMs) {
    const bool reading = (flags & SQLITE_OPEN_READONLY) != 0;
    if (sqlite3_open_v2(target.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        const int rc = db_ != nullptr ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        // A path that cannot be opened for writing may still be readable, so it is reported as
        // ReadOnly and OpenFile goes on to try that. When the open was already for reading,
        // nothing is left to try.
        return {IsNoWriteCode(rc) && !reading ? Outcome::ReadOnly : Outcome::Unavailable, ErrorOf(db_)};
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, waitMs);
    // A few hundred small keys: SQLite's per-connection pool of small allocations (some 120 KiB,
    // all of it touched when set up) buys nothing here.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
    // Until the file has passed its checks, closing must not delete a WAL that may hold the
    // player's last writes: it is moved aside with the file instead.
    int keepWal = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
    // SQLite falls back to a read-only connection when a write-protected file is opened for
    // writing and still reports success, so the result has to be asked for.
    if (!reading && sqlite3_db_readonly(db_, "main") != 0) return {Outcome::ReadOnly, "the file is read-only"};

    // Reading first: nothing below may change the file until it has proven sound, so that a
    // damaged file is moved aside exactly as it was found.
    const auto failed = [&](int rc) -> Opened {
        const std::string why = ErrorOf(db_);
        // Locks, full disks, I/O errors and lack of memory can pass, so they leave the file in
        // place as Unavailable. Codes that match no test fall through to Damaged, which makes the
        // constructor move the file aside; a new kind of passing error needs its own test before
        // that.
        if (IsLockCode(rc)) return {Outcome::Unavailable, why + ", held by another program"};
        if (IsDamageCode(rc)) return {Outcome::Damaged, why};
        if (IsNoWriteCode(rc)) return {reading ? Outcome::Unavailable : Outcome::ReadOnly, why};
        if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_NOMEM)
            return {Outcome::Unavailable, why};
        // A schema that cannot be read or a trigger that refuses our writes.
        return {Outcome::Damaged, why};
    };
    std::string value;
    // SQLite reads little or nothing when it opens a file, so a file that is no database shows up
    // at this first real query.
    if (const int rc = QueryText(db_, "PRAGMA quick_check", value); rc != SQLITE_OK) return failed(rc);
    if (value != "ok") return {Outcome::Damaged, "integrity check failed: " + value};

    bool haveTable = false;
    {
        sqlite3_stmt* info = nullptr;
        // For a missing table this query returns no rows and no error, so haveTable stays false
        // and a new file is not taken for a damaged one.
        int rc = sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info('prefs')", -1, &info, nullptr);
        if (rc != SQLITE_OK) return failed(sqlite3_extended_errcode(db_));
        bool haveKey = false, haveValue = false;
        std::string valueType;
        while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
            haveTable = true;
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
            const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            if (name == "key") haveKey = true;
            if (name == "value") {
                haveValue = true;
                valueType = typeText != nullptr ? typeText : "";
            }
        }
        sqlite3_finalize(info);
        if (rc != SQLITE_DONE) return failed(rc);
        if (haveTable && (!haveKey || !haveValue))
            return {Outcome::Damaged, "its prefs table lacks a key or value column"};
        if (haveTable && !KeepsTypes(valueType)) {
            return {Outcome::Damaged,
                    "its value column has type " + valueType + ", which would turn numbers into text"};
        }
    }
    // A read-only open cannot create the table, and statements on a missing table cannot be
    // prepared. Without the table, all_ therefore stays null, which LoadMemory handles as a case
    // of its own.
    if (reading) return haveTable && !Prepare() ? failed(sqlite3_extended_errcode(db_)) : Opened{};

    if (const int rc = QueryText(db_, "PRAGMA synchronous=FULL", value); rc != SQLITE_OK) return failed(rc);
    // The table has to exist before Prepare, because SQLite resolves table names when it compiles
    // a statement.
    if (!haveTable && sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed(sqlite3_extended_errcode(db_));
    if (!Prepare()) return failed(sqlite3_extended_errcode(db_));

    // One write of each type, read back and rolled back: a file or folder we cannot write to, or
    // a schema that refuses or changes values, shows now and not at the player's first win.
    {
        // IMMEDIATE takes the write lock at once, so another writer shows here as a lock and not
        // halfway through the test.
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return failed(sqlite3_extended_errcode(db_));
        std::string fault;
        int rc = SQLITE_OK;
        // Round 0 writes the integer 7 and inserts the key. Round 1 writes the text "7x" under the
        // same key and so also tests the update half of kSet.
        for (int round = 0; round < 2 && fault.empty(); ++round) {
            sqlite3_bind_text(set_, 1, kProbeKey, -1, SQLITE_STATIC);
            if (round == 0)
                sqlite3_bind_int(set_, 2, 7);
            else
                sqlite3_bind_text(set_, 2, "7x", -1, SQLITE_STATIC);
            rc = sqlite3_step(set_);
            sqlite3_reset(set_);
            sqlite3_clear_bindings(set_);
            if (rc != SQLITE_DONE) {
                rc = sqlite3_extended_errcode(db_);
                fault = ErrorOf(db_);
                break;
            }
            sqlite3_bind_text(get_, 1, kProbeKey, -1, SQLITE_STATIC);
            const int read = sqlite3_step(get_);
            const int wanted = round == 0 ? SQLITE_INTEGER : SQLITE_TEXT;
            if (read != SQLITE_ROW) {
                // A write that reports success but leaves no row has no error code of its own.
                // SQLITE_ERROR makes failed() treat it as damage, as it does for the changed type
                // below.
                rc = read == SQLITE_DONE ? SQLITE_ERROR : sqlite3_extended_errcode(db_);
                fault = read == SQLITE_DONE ? "a test write did not stay" : ErrorOf(db_);
            } else if (sqlite3_column_type(get_, 0) != wanted) {
                rc = SQLITE_ERROR;
                fault = "a test write came back with another type";
            }
            // A statement has to be reset before it can be bound again, and an open read should
            // not linger into the rollback.
            sqlite3_reset(get_);
            sqlite3_clear_bindings(get_);
        }
        // Runs after a break as well. If SQLite has already rolled back on its own, this fails
        // harmlessly and the result is ignored.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!fault.empty()) {
            // failed() picks the outcome from rc, but the message it reads now belongs to the
            // rollback. The text saved in fault before that replaces it.
            Opened out = failed(rc);
            out.reason = fault;
            return out;
        }
    }
    // The switch to WAL cannot happen inside a transaction and changes the file, so it waits until
    // the trial is over. SQLite answers with the mode now in force and not with an error when it
    // keeps the old one, hence the comparison below.
    if (const int rc = QueryText(db_, "PRAGMA journal_mode=WAL", value); rc != SQLITE_OK) return failed(rc);
    if (value != "wal") return {Outcome::Unavailable, "cannot use a write-ahead journal (journal mode " + value + ")"};

    // The file has passed, so the last connection to close may clean up the WAL as usual.
    keepWal = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keepWal);
    return {};
}

bool SqlitePreferenceStore::Prepare() {
    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
    };
    const Statement statements[] = {
        {&get_, "SELECT value FROM prefs WHERE key = ?1"},    {&set_, kSet},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},       {&deleteAll_, "DELETE FROM prefs"},
        {&all_, "SELECT key, value FROM prefs ORDER BY key"},
    };
    for (const Statement& s : statements) {
        // If a later statement fails to compile, the earlier ones stay in their slots until Close
        // finalizes them.
        if (*s.slot != nullptr) continue;
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK) return false;
    }
    return true;
}

namespace {

bool BindKey(sqlite3_stmt* statement, std::string_view key) {
    // The explicit length means the view needs no terminator, and SQLITE_TRANSIENT makes SQLite
    // copy the bytes, so the key need not outlive the call.
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// A stored value of the store's two types; none for any other or an integer outside int.
std::optional<PreferenceValue> ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(statement, column);
            // 2147483648 is one above INT_MAX and gives no value, so the caller falls back to its
            // default instead of getting a wrapped number.
            if (value < INT_MIN || value > INT_MAX) return std::nullopt;
            return PreferenceValue(static_cast<int>(value));
        }
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, as fetching may convert the value and
            // change its length. Using the count keeps text with a NUL inside whole.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return PreferenceValue(std::string(text != nullptr ? text : "",
                                               static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

// Replaces memory_ with the contents of the file, all or nothing: an error midway clears what was
// gathered and returns false. Rows whose value ColumnValue does not accept are skipped and do not
// count as an error.
bool SqlitePreferenceStore::LoadMemory() {
    memory_.clear();
    if (db_ == nullptr) return false;
    if (all_ == nullptr) {
        // A readable file without the table yet holds nothing.
        std::string count;
        return QueryText(db_, "SELECT count(*) FROM pragma_table_info('prefs')", count) == SQLITE_OK && count == "0";
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        if (auto value = ColumnValue(all_, 1)) {
            memory_.emplace(
                std::string(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 0))),
                std::move(*value));
        }
    }
    sqlite3_reset(all_);
    if (rc != SQLITE_DONE) memory_.clear();
    return rc == SQLITE_DONE;
}

// A value of the other type counts as absent, with no conversion: a stored text "5" gives
// defaultValue. A missing key is silent, while a failed read is logged and also gives the default.
int SqlitePreferenceStore::GetInt(std::string_view key, int defaultValue) {
    if (inMemory_) {
        const auto it = memory_.find(key);
        return it != memory_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second)
                                                                              : defaultValue;
    }
    if (get_ == nullptr) return defaultValue;
    int result = defaultValue;
    if (BindKey(get_, key)) {
        const int rc = sqlite3_step(get_);
        if (rc == SQLITE_ROW) {
            if (const auto value = ColumnValue(get_, 0); value && std::holds_alternative<int>(*value))
                result = std::get<int>(*value);
        } else if (rc != SQLITE_DONE) {
            Log::Error("preference store " + file_.string() + ": cannot read \"" + std::string(key) +
                       "\": " + ErrorOf(db_));
        }
    }
    // Resetting ends the read, so no old snapshot of the file is held between calls, and get_ is
    // ready for its next user.
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return result;
}

std::string SqlitePreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::string result(defaultValue);
    if (inMemory_) {
        const auto it = memory_.find(key);
        if (it != memory_.end() && std::holds_alternative<std::string>(it->second))
            result = std::get<std::string>(it->second);
        return result;
    }
    if (get_ == nullptr) return result;
    if (BindKey(get_, key)) {
        const int rc = sqlite3_step(get_);
        if (rc == SQLITE_ROW) {
            if (auto value = ColumnValue(get_, 0); value && std::holds_alternative<std::string>(*value))
                result = std::move(std::get<std::string>(*value));
        } else if (rc != SQLITE_DONE) {
            Log::Error("preference store " + file_.string() + ": cannot read \"" + std::string(key) +
                       "\": " + ErrorOf(db_));
        }
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return result;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) {
    if (inMemory_) return memory_.find(key) != memory_.end();
    if (get_ == nullptr) return false;
    // The row's presence is enough, so a key can be found here while GetInt still returns its
    // default because the value is text.
    const bool found = BindKey(get_, key) && sqlite3_step(get_) == SQLITE_ROW;
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found;
}

bool SqlitePreferenceStore::StepWrite(sqlite3_stmt* statement, std::string_view key, std::string_view what,
                                      bool quiet) {
    // Outside an explicit transaction each statement commits on its own (WAL, synchronous=FULL),
    // and a failed one rolls back, leaving every stored value as it was.
    const int rc = sqlite3_step(statement);
    const bool ok = rc == SQLITE_DONE;
    if (!ok && !quiet) {
        Log::Error("preference store " + file_.string() + ": cannot " + std::string(what) + " \"" + std::string(key) +
                   "\": " + ErrorOf(db_) + "; progress is kept in memory and saved once the file takes writes again");
    }
    // The reset comes after the log line because the message is read from the connection, where
    // later calls can replace it.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

// One key to the file: a value, or its deletion; `all` clears every key.
bool SqlitePreferenceStore::WriteThrough(std::string_view key, const std::optional<PreferenceValue>& value, bool all) {
    // While in memory mode the writes come from TryFile's replay, and the switch to memory has
    // already been logged. Staying quiet avoids a line for every retry.
    const bool quiet = inMemory_;
    if (!value) {
        sqlite3_stmt* statement = all ? deleteAll_ : delete_;
        if (statement == nullptr) return false;
        // deleteAll_ has no parameter to bind; for it the key serves only as the name in the log
        // line.
        if (statement == delete_ && !BindKey(statement, key)) {
            sqlite3_reset(statement);
            return false;
        }
        return StepWrite(statement, key, "delete", quiet);
    }
    if (set_ == nullptr) return false;
    const bool bound =
        BindKey(set_, key) &&
        (std::holds_alternative<int>(*value) ? sqlite3_bind_int(set_, 2, std::get<int>(*value)) == SQLITE_OK
                                             : sqlite3_bind_text(set_, 2, std::get<std::string>(*value).data(),
                                                                 static_cast<int>(std::get<std::string>(*value).size()),
                                                                 SQLITE_TRANSIENT) == SQLITE_OK);
    if (!bound) {
        sqlite3_reset(set_);
        sqlite3_clear_bindings(set_);
        if (!quiet)
            Log::Error("preference store " + file_.string() + ": cannot write \"" + std::string(key) +
                       "\": " + ErrorOf(db_));
        return false;
    }
    return StepWrite(set_, key, "write", quiet);
}

// Returns true only when the change is in the file. If the disk is full on SetInt("a", 3),
// WriteThrough fails, memory_ is filled from the file, a = 3 is laid over it and queued in
// pending_, and TryFile tries again at once. If that fails too, the result is false and reads find
// 3 in memory_.
bool SqlitePreferenceStore::Remember(std::string_view key, std::optional<PreferenceValue> value, bool all) {
    if (!inMemory_) {
        if (WriteThrough(key, value, all)) return true;
        // The file refused it (full disk, I/O error, lock): play on from memory, keep the file.
        fileRead_ = LoadMemory();
        inMemory_ = true;
    }
    if (all) {
        // Clearing makes the queued changes pointless, so they are dropped. Changes made later
        // queue up again and are replayed after the clearing.
        memory_.clear();
        pending_.clear();
        clearAll_ = true;
    } else {
        if (value)
            memory_.insert_or_assign(std::string(key), *value);
        else
            memory_.erase(std::string(key));
        // The map holds one entry per key, so only the last change is replayed; an empty optional
        // stands for a deletion. The value is moved from here, so this has to follow the copy into
        // memory_.
        pending_.insert_or_assign(std::string(key), std::move(value));
    }
    return TryFile();
}

// Replays clearAll_ and pending_ in one transaction and returns to the file only after the commit.
// A failure leaves the queue in place for the next write, whose Remember calls this again.
bool SqlitePreferenceStore::TryFile() {
    if (readOnly_ || !inMemory_) return false;
    // After a failed write the connection is still open and is used again. Otherwise the file is
    // opened anew and has to pass all of Open's checks.
    if (db_ == nullptr || set_ == nullptr) {
        Close();
        if (OpenFile(kRetryWaitMs).outcome != Outcome::Ok) {
            Close();
            return false;
        }
        if (!fileRead_) {
            // Nothing was read from the file at start: what it holds was won earlier and wins over
            // values this run wrote without knowing them.
            std::map<std::string, PreferenceValue, std::less<>> blind = std::move(memory_);
            if (!LoadMemory()) {
                memory_ = std::move(blind);
                Close();
                return false;
            }
            for (auto it = pending_.begin(); it != pending_.end();) {
                // If the file holds gold = 50 and this run queued gold = 10 and gems = 1, gold
                // leaves the queue and gems stays. erase returns the next entry, which keeps the
                // iterator valid.
                it = memory_.count(it->first) != 0 ? pending_.erase(it) : std::next(it);
            }
            fileRead_ = true;
        }
    }
    sqlite3_busy_timeout(db_, kRetryWaitMs);
    bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && clearAll_) ok = WriteThrough("*", std::nullopt, true);
    // WriteThrough is called directly and not through Remember, which would change pending_ during
    // the loop. The loop stops at the first failure.
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = WriteThrough(it->first, it->second, false);
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite ends the transaction by itself on some errors, such as a full disk. Autocommit is
    // then on again and there is nothing left to roll back.
    if (!ok && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kOpenWaitMs);
    if (!ok) return false;
    // After the commit the file holds everything queued, so the copies can go and reads use the
    // statements again.
    pending_.clear();
    memory_.clear();
    clearAll_ = false;
    inMemory_ = false;
    Log::Info("preference store " + file_.string() + " takes writes again; progress is saved");
    return true;
}

// False does not mean the value is lost: GetInt finds it in memory for the rest of the run, though
// it is not yet in the file.
bool SqlitePreferenceStore::SetInt(std::string_view key, int value) {
    return Remember(key, PreferenceValue(value), false);
}

bool SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    return Remember(key, PreferenceValue(std::string(value)), false);
}

bool SqlitePreferenceStore::DeleteKey(std::string_view key) { return Remember(key, std::nullopt, false); }

bool SqlitePreferenceStore::DeleteAll() { return Remember("*", std::nullopt, true); }

std::vector<std::pair<std::string, PreferenceValue>> SqlitePreferenceStore::All() {
    std::vector<std::pair<std::string, PreferenceValue>> out;
    if (inMemory_) {
        // The map is ordered by bytes, as SQLite's default text order is, so both modes list keys
        // in the same order.
        for (const auto& [key, value] : memory_) out.emplace_back(key, value);
        return out;
    }
    if (all_ == nullptr) return out;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
        if (auto value = ColumnValue(all_, 1))
            out.emplace_back(
                std::string(key != nullptr ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(all_, 0))),
                std::move(*value));
    }
    // The rows read before the error are still returned, so after this line the list may be
    // incomplete.
    if (rc != SQLITE_DONE) Log::Error("preference store " + file_.string() + ": cannot list keys: " + ErrorOf(db_));
    sqlite3_reset(all_);
    return out;
}

}  // namespace Engine
