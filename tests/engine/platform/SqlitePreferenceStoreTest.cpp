// The store file under abuse: unusable files are moved aside once and replaced, a failing write
// keeps what was stored, and a process killed at any moment loses no write it had finished.
#include "engine/platform/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/KilledChild.h"

namespace fs = std::filesystem;

namespace {

// Returns the file's exact bytes. A file that cannot be opened reads as an empty string, so
// comparisons need a non-empty expectation to prove that a file exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, and the temporary stream closes the file before the function
// returns.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Gives each test its own folder with the path of a store file that does not exist yet. Tests
// prepare or spoil that file, open a store on it, and then compare three things: the answers of
// the store, the captured log lines, and the bytes left in the folder. The members are public
// because the spoiling functions in the case tables work on the fixture from outside.
class SqlitePreferenceStoreTest : public ::testing::Test {
public:
    // Loops over cases call TearDown and SetUp again by hand, so this must work repeatedly on the
    // same object: the folder has the same path each time and is emptied first.
    void SetUp() override {
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
        dir_ = fs::temp_directory_path() / ("qm-sqlite-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken away write permission on the folder, and without it the files
        // inside could not be deleted. The error code keeps a failed clean-up from throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // Store files moved aside (without their -wal and -shm companions).
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.find(".corrupt-") != std::string::npos && !companion) out.push_back(entry.path());
        }
        return out;
    }

    // A store with enough keys to span several pages, closed cleanly.
    void MakeValidStore() {
        Engine::SqlitePreferenceStore store(file_);
        // Values follow i % 4, so level 3 and level 7 hold 3, level 8 holds 0 and level 298 holds
        // 2. Other tests rely on these numbers.
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(store.SetInt("starsLevel_" + std::to_string(i), i % 4));
        ASSERT_TRUE(store.SetString("lastRateUs", "638400000000000000"));
    }

    // Root ignores file permissions, and CI runs as root: there the check runs in a child that has
    // become nobody, with the test folder made over to it. Its failures show in its own output and
    // in its exit status.
    void WithoutRoot(const std::function<void()>& check) {
        // An ordinary user is already bound by file permissions, so the check runs directly in
        // this process.
        if (geteuid() != 0) {
            check();
            return;
        }
        constexpr uid_t nobody = 65534;
        std::error_code ec;
        // Hands over the contents first and the folder itself afterwards. lchown changes a
        // symbolic link itself, not the file it points to.
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
            ASSERT_EQ(lchown(entry.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(dir_.c_str(), nobody, nobody), 0);
        // Output still buffered at the fork would exist in both processes and be printed twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The order is fixed: groups first, the user last, because a process that has stopped
            // being root may no longer change its groups. Real, effective and saved ids are all
            // set, so nothing of root is left to return to. The access check then confirms that
            // the folder can be reached as nobody.
            if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
                setresuid(nobody, nobody, nobody) != 0 || access(dir_.c_str(), R_OK | W_OK | X_OK) != 0) {
                // The code 77 means the check could not run here, as distinct from 1 for a check
                // that failed.
                _exit(77);
            }
            check();
            // _exit does not flush stdio buffers, so without this the failure messages would be
            // lost.
            std::fflush(nullptr);
            // The child's failures are known only to its own copy of the test framework, so they
            // travel in the exit status. _exit also skips destructors and exit handlers, so the
            // child does not run the rest of the test program.
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Checked before the exit status is read, since WEXITSTATUS means something only after a
        // normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << "the check as nobody ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        // The skip returns from this helper only, not from the test, so a test should do nothing
        // after calling WithoutRoot.
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become nobody here, nor reach " << dir_ << " as nobody";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the check as nobody failed; its output is above";
    }

    Engine::Log log_;
    Engine::Runtime runtime_;
    Engine::ScopedRuntime scope_{runtime_};
    fs::path dir_;
    fs::path file_;
};

// SQLite takes a file of zero length for a new, empty database, so this is not damage and nothing
// may be moved or reported.
TEST_F(SqlitePreferenceStoreTest, AnEmptyFileIsAFreshStore) {
    WriteBytes(file_, "");
    {
        // The block closes this store before the next one opens the file, so the read below comes
        // from disk.
        Engine::SqlitePreferenceStore store(file_);
        EXPECT_FALSE(store.IsInMemory());
        EXPECT_TRUE(store.SetInt("maxOpenLevel", 4));
    }
    Engine::SqlitePreferenceStore again(file_);
    EXPECT_EQ(again.GetInt("maxOpenLevel"), 4);
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0);
}

// Each case spoils the file in its own way and then goes through the same steps: open once, expect
// one error and one file moved aside with its content intact, write to the fresh store, and open
// again without a new complaint.
TEST_F(SqlitePreferenceStoreTest, UnusableFilesAreMovedAsideAndTheStoreStartsFresh) {
    struct Case {
        const char* name;
        std::function<void(SqlitePreferenceStoreTest&)> spoil;
    };
    const Case cases[] = {
        {"truncated to half",
         [](SqlitePreferenceStoreTest& t) {
             t.MakeValidStore();
             // The header survives and still describes a larger file than is left.
             fs::resize_file(t.file_, fs::file_size(t.file_) / 2);
         }},
        {"truncated inside the header",
         [](SqlitePreferenceStoreTest& t) {
             t.MakeValidStore();
             // A SQLite header is 100 bytes long, so 60 bytes end in the middle of it.
             fs::resize_file(t.file_, 60);
         }},
        {"zero-filled", [](SqlitePreferenceStoreTest& t) { WriteBytes(t.file_, std::string(8192, '\0')); }},
        {"random bytes",
         [](SqlitePreferenceStoreTest& t) {
             // A fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 gen(1234);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(gen() & 0xff);
             WriteBytes(t.file_, bytes);
         }},
        {"a valid header over garbage pages",
         [](SqlitePreferenceStoreTest& t) {
             t.MakeValidStore();
             std::string bytes = ReadBytes(t.file_);
             // Starts 16 bytes into the second page of 4096, so the first page with the header
             // stays intact and the damage lies only in what follows. Every seventh byte from
             // there is overwritten.
             for (std::size_t i = 4096 + 16; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0x5a);
             WriteBytes(t.file_, bytes);
         }},
        {"a directory in its place",
         [](SqlitePreferenceStoreTest& t) {
             // A folder with something in it shows that the whole tree is moved, not just an empty
             // entry.
             fs::create_directories(t.file_ / "inside");
             WriteBytes(t.file_ / "inside" / "keep.txt", "kept");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder and log; otherwise files moved aside by earlier
        // cases would add to the count.
        TearDown();
        SetUp();
        c.spoil(*this);
        const bool wasDirectory = fs::is_directory(file_);
        // Taken after the spoiling and before the store opens, so it is the damaged content that
        // must survive the move. A directory has no bytes to read and is checked through keep.txt
        // instead.
        const std::string before = wasDirectory ? "" : ReadBytes(file_);
        // Drops what making the valid store may have logged, so the next take holds only the lines
        // of the opening below.
        log_.TakeCaptured();
        {
            Engine::SqlitePreferenceStore store(file_);
            const auto lines = log_.TakeCaptured();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
            EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
            EXPECT_NE(lines[0].text.find("moved aside"), std::string::npos) << lines[0].text;
            EXPECT_FALSE(store.IsInMemory());
            // The valid store held 3 for this key, so 0 shows that nothing was carried over from
            // the damaged file.
            EXPECT_EQ(store.GetInt("starsLevel_3"), 0) << "fresh store, defaults";
            EXPECT_TRUE(store.SetInt("maxOpenLevel", 9));

            const auto aside = MovedAside();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(store.MovedAsideTo(), aside[0]);
            // rfind with position 0 looks only at the start, so 0 means that the name begins with
            // this prefix.
            EXPECT_EQ(aside[0].filename().string().rfind("prefs.sqlite.corrupt-", 0), 0u) << aside[0];
            if (wasDirectory) {
                EXPECT_EQ(ReadBytes(aside[0] / "inside" / "keep.txt"), "kept");
            } else {
                EXPECT_EQ(ReadBytes(aside[0]), before) << "moved, never changed or deleted";
            }
        }
        // The fresh file is a sound store: reopening finds the write and reports nothing.
        Engine::SqlitePreferenceStore again(file_);
        EXPECT_EQ(again.GetInt("maxOpenLevel"), 9);
        // Still one: the second opening did not move the fresh file aside.
        EXPECT_EQ(MovedAside().size(), 1u);
        // The capture was emptied right after the first opening, so this covers the write and the
        // reopening too.
        EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0);
    }
}

// A write-ahead journal belongs to one particular database file. Left in place, it would sit next
// to the fresh file under the name SQLite looks for, so it has to move together with the old one.
TEST_F(SqlitePreferenceStoreTest, StaleJournalIsMovedAsideWithItsFile) {
    WriteBytes(file_, std::string(4096, '\0'));
    WriteBytes(dir_ / "prefs.sqlite-wal", "old journal");
    Engine::SqlitePreferenceStore store(file_);
    EXPECT_FALSE(store.IsInMemory());
    // The suffix goes behind the complete new name, so the pair still matches after the move.
    EXPECT_EQ(ReadBytes(store.MovedAsideTo().string() + "-wal"), "old journal");
}

// What MakeValidStore left, as every run that cannot write must still see it.
void ExpectWonValues(Engine::PreferenceStore& store) {
    // From i % 4: 7 gives 3 and 298 gives 2. Neither is the default 0, so a store that lost its
    // values fails here.
    EXPECT_EQ(store.GetInt("starsLevel_7"), 3);
    EXPECT_EQ(store.GetInt("starsLevel_298"), 2);
    EXPECT_EQ(store.GetString("lastRateUs"), "638400000000000000");
}

// The folder loses write permission, so nothing can be created beside the store file. The values
// must still be readable and later writes must work for the running game, while SetInt reports
// that they are not saved.
TEST_F(SqlitePreferenceStoreTest, WithoutWritePermissionTheGamePlaysFromTheFileInMemory) {
    MakeValidStore();
    // The lambda may run in a forked child, so its changes to fixture members are not seen after
    // WithoutRoot returns. That is why all checks sit inside it.
    WithoutRoot([&] {
        const std::string before = ReadBytes(file_);
        // Read and search permission remain: the file can be opened, but no journal can be created
        // and nothing can be renamed.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        log_.TakeCaptured();
        {
            Engine::SqlitePreferenceStore store(file_);
            const auto lines = log_.TakeCaptured();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
            EXPECT_NE(lines[0].text.find("in memory"), std::string::npos) << lines[0].text;
            EXPECT_TRUE(store.IsInMemory());
            EXPECT_FALSE(store.SavesProgress());
            ExpectWonValues(store);
            // The return value says whether the write is on disk, not whether it took effect: the
            // next line reads the new value back.
            EXPECT_FALSE(store.SetInt("maxOpenLevel", 3)) << "not durable";
            EXPECT_EQ(store.GetInt("maxOpenLevel"), 3);
        }
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
        EXPECT_EQ(ReadBytes(file_), before) << "the file is left as it was";
        EXPECT_TRUE(MovedAside().empty());
    });
}

// Here the folder stays writable and only the file is protected. A writable folder would allow a
// rename, so the check for moved files shows that missing write permission is not treated as
// damage.
TEST_F(SqlitePreferenceStoreTest, AReadOnlyFileIsPlayedAndLeftAsItWas) {
    MakeValidStore();
    WithoutRoot([&] {
        const std::string before = ReadBytes(file_);
        // Replaces all permission bits, leaving just read access for the owner.
        fs::permissions(file_, fs::perms::owner_read, fs::perm_options::replace);
        {
            Engine::SqlitePreferenceStore store(file_);
            EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Error), 1);
            EXPECT_TRUE(store.IsReadOnly());
            EXPECT_FALSE(store.SavesProgress());
            ExpectWonValues(store);
            // The file holds 3 for this level, so reading 1 afterwards proves that the answer
            // comes from memory.
            EXPECT_FALSE(store.SetInt("starsLevel_7", 1));
            EXPECT_EQ(store.GetInt("starsLevel_7"), 1) << "the running game sees its own writes";
        }
        EXPECT_TRUE(MovedAside().empty());
        EXPECT_EQ(ReadBytes(file_), before);
    });
}

// Follows one store through a failure and its recovery: the first failing write is reported, later
// ones fail quietly, and the first that succeeds also saves everything held back before it.
TEST_F(SqlitePreferenceStoreTest, AFailingWriteIsKeptInMemoryAndSavedOnceTheFileTakesWrites) {
    MakeValidStore();
    log_.TakeCaptured();
    {
        Engine::SqlitePreferenceStore store(file_);
        // No room for one more page: the next write that needs a page fails like a full disk.
        sqlite3_exec(store.Handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
        // SQLite does not lower the page limit below the file's current size, so existing rows
        // stay readable. A text of 64 KiB needs many more pages and cannot fit.
        EXPECT_FALSE(store.SetString("lastTimeVideo", std::string(64 * 1024, '7')));
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, Engine::LogLevel::Error);
        EXPECT_NE(lines[0].text.find("\"lastTimeVideo\""), std::string::npos) << lines[0].text;
        EXPECT_FALSE(store.SavesProgress());
        EXPECT_EQ(store.GetString("lastTimeVideo").size(), 64u * 1024) << "the running game keeps the value";
        ExpectWonValues(store);
        // Still full: each later write tries again, quietly.
        EXPECT_FALSE(store.SetInt("starsLevel_7", 2));
        EXPECT_EQ(store.GetInt("starsLevel_7"), 2);
        // Only the first failure is logged; otherwise a full disk would add a line for each write
        // of the game.
        EXPECT_TRUE(log_.TakeCaptured().empty());
        // Room again: the next write brings everything kept since.
        sqlite3_exec(store.Handle(), "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr);
        // This one call must also bring lastTimeVideo and starsLevel_7 to the file, as the
        // reopened store shows below.
        EXPECT_TRUE(store.SetInt("maxOpenLevel", 5));
        EXPECT_TRUE(store.SavesProgress());
        EXPECT_TRUE(MovedAside().empty());
    }
    // The block above has closed the first store, so these values can only come from the file.
    Engine::SqlitePreferenceStore again(file_);
    EXPECT_EQ(again.GetInt("starsLevel_7"), 2);
    EXPECT_EQ(again.GetInt("maxOpenLevel"), 5);
    EXPECT_EQ(again.GetString("lastTimeVideo").size(), 64u * 1024);
    EXPECT_EQ(again.GetInt("starsLevel_298"), 2);
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0);
}

// A second program holding the write lock for longer than the store waits.
TEST_F(SqlitePreferenceStoreTest, ALockedFileIsLeftInPlaceAndWrittenOnceFree) {
    // The file is valid and merely busy, so the store must not mistake the lock for damage:
    // nothing may be moved or changed while the other connection holds it.
    MakeValidStore();
    const std::string before = ReadBytes(file_);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the write lock. The DELETE matches no key from MakeValidStore, so the
    // stored values stay the same.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM prefs WHERE key = 'x'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    log_.TakeCaptured();
    {
        Engine::SqlitePreferenceStore store(file_);
        const auto lines = log_.TakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find("locked"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
        EXPECT_TRUE(store.IsInMemory());
        EXPECT_FALSE(store.SavesProgress());
        // The values are available although the lock is still held, so the game does not start
        // from defaults.
        ExpectWonValues(store);
        // Not saved yet: the value 8 waits in memory until the lock is gone.
        EXPECT_FALSE(store.SetInt("maxOpenLevel", 8));
        EXPECT_TRUE(MovedAside().empty());
        EXPECT_EQ(ReadBytes(file_), before);

        // Ends the other program's transaction and with it the lock, while the store stays open.
        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        // The first write after the lock is released also saves the maxOpenLevel that was held
        // back.
        EXPECT_TRUE(store.SetInt("starsLevel_8", 1));
        EXPECT_TRUE(store.SavesProgress());
        EXPECT_EQ(store.GetInt("maxOpenLevel"), 8);
    }
    sqlite3_close(other);
    Engine::SqlitePreferenceStore again(file_);
    EXPECT_EQ(again.GetInt("maxOpenLevel"), 8);
    // MakeValidStore left 0 here, so 1 is the write made after the lock was released.
    EXPECT_EQ(again.GetInt("starsLevel_8"), 1);
    ExpectWonValues(again);
}

// A file in the older rollback journal held for writing: not even readers get in. The game reads it
// as it stands on disk, and never lowers what the file holds.
TEST_F(SqlitePreferenceStoreTest, AFileHeldInRollbackModeIsReadAsItStandsAndNeverLowered) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // No journal mode is chosen, so SQLite uses its default rollback journal, where an exclusive
    // transaction shuts out readers as well. The row with 9 is inserted before BEGIN and is
    // therefore already committed on disk.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES('maxOpenLevel', 9);"
                           "BEGIN EXCLUSIVE",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        Engine::SqlitePreferenceStore store(file_);
        EXPECT_FALSE(store.SavesProgress());
        EXPECT_EQ(store.GetInt("maxOpenLevel"), 9);
        // Held in memory for now; it must reach the file together with the next write that
        // succeeds.
        EXPECT_FALSE(store.SetInt("starsLevel_9", 2));
        ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(store.SetInt("starsLevel_10", 1));
        EXPECT_TRUE(store.SavesProgress());
    }
    sqlite3_close(other);
    Engine::SqlitePreferenceStore again(file_);
    // Saving the held-back writes must leave this row at 9 and not put a default in its place.
    EXPECT_EQ(again.GetInt("maxOpenLevel"), 9);
    EXPECT_EQ(again.GetInt("starsLevel_9"), 2);
    EXPECT_EQ(again.GetInt("starsLevel_10"), 1);
    EXPECT_TRUE(MovedAside().empty());
}

// Tables a store file can hold that would misread or refuse values: each is damage, moved aside
// exactly as it was found.
TEST_F(SqlitePreferenceStoreTest, SchemasThatMisreadOrRefuseValuesAreMovedAsideUntouched) {
    // SQLite converts values to the type of their column: a TEXT column turns the integer 4 into
    // text, and an INTEGER column turns the text "12" into a number. Such tables open without an
    // error, so the store has to inspect the schema. The remaining cases lack the column, carry a
    // trigger, or are a view.
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"a text value column", "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT) WITHOUT ROWID"},
        {"an integer value column", "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER)"},
        {"no value column", "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, v)"},
        {"a trigger refusing inserts",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
         "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END"},
        {"a trigger turning values into text",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
         "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN UPDATE prefs SET value = 'x' || value WHERE key = new.key; END"},
        {"a view in the table's place",
         "CREATE TABLE p(k, v); CREATE VIEW prefs AS SELECT k AS key, v AS value FROM p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Closed before the bytes are read, so the file is complete and no other connection holds
        // it when the store opens.
        sqlite3_close(db);
        const std::string before = ReadBytes(file_);
        log_.TakeCaptured();
        {
            Engine::SqlitePreferenceStore store(file_);
            const auto lines = log_.TakeCaptured();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].text.find("damaged"), std::string::npos) << lines[0].text;
            EXPECT_TRUE(store.SavesProgress());
            ASSERT_TRUE(store.SetInt("maxOpenLevel", 4));
            // A text of digits is the telling value: a column with integer type would hand it back
            // as a number.
            ASSERT_TRUE(store.SetString("lastRateUs", "12"));
        }
        const auto aside = MovedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), before) << "moved byte for byte";
        Engine::SqlitePreferenceStore again(file_);
        EXPECT_EQ(again.GetInt("maxOpenLevel"), 4);
        EXPECT_EQ(again.GetString("lastRateUs"), "12") << "text stays text";
    }
}

// The folder's place is taken by a regular file, so no store file can exist inside. The message
// must name the path the player has to change, which is the folder and not the file that would
// have been in it.
TEST_F(SqlitePreferenceStoreTest, AFolderThatIsARegularFileIsNamedAsItself) {
    WriteBytes(dir_ / "data", "not a folder");
    const fs::path inside = Engine::SqlitePreferenceStore::FileIn(dir_ / "data");
    log_.TakeCaptured();
    Engine::SqlitePreferenceStore store(inside);
    const auto lines = log_.TakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find((dir_ / "data").string() + " is not a folder"), std::string::npos) << lines[0].text;
    // Rules out a message that mentions the store file's own path as well.
    EXPECT_EQ(lines[0].text.find(inside.string()), std::string::npos) << lines[0].text;
    EXPECT_FALSE(store.SavesProgress());
    EXPECT_FALSE(store.SetInt("maxOpenLevel", 2));
    EXPECT_EQ(store.GetInt("maxOpenLevel"), 2);
    // The file in the way belongs to someone else and must keep its content.
    EXPECT_EQ(ReadBytes(dir_ / "data"), "not a folder");
}

// The child writes key "k<i % 37>" = round * 100000 + i (and a text twin every fifth write),
// reporting each finished write on the pipe; it is killed after a random number of reports.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int round, int reportFd) {
    Engine::SqlitePreferenceStore store(file);
    for (int i = 0;; ++i) {
        // Unique across rounds as long as i stays below 100000. Round 2 with i = 40 writes 200040
        // to "k3" and, since 40 is a multiple of 5, the same number as text to "t7".
        const int value = round * 100000 + i;
        bool ok = store.SetInt("k" + std::to_string(i % 37), value);
        if (i % 5 == 0) ok = ok && store.SetString("t" + std::to_string(i % 11), std::to_string(value));
        // Different exit codes tell a refused store write (3) from a failed report (4).
        if (!ok) _exit(3);
        // The report goes out only after the store has returned success, so each number on the
        // pipe stands for a write that must survive the kill. write has no user-space buffer in
        // which a report could be lost.
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
}

// Runs many rounds on the same file. Each round starts a writer, kills it, replays the reported
// writes into two maps, and compares a newly opened store with them, so losses from earlier rounds
// are noticed too.
TEST_F(SqlitePreferenceStoreTest, AKilledWriterLosesNothingItReported) {
    // At full scale this is 120 rounds, and a smaller scale never goes below 4.
    const int rounds = std::max(4, static_cast<int>(120 * QM_TEST_SCALE));
    std::mt19937 gen(20261222);
    std::map<std::string, int> expectInt;
    std::map<std::string, std::string> expectText;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int killAfter = std::uniform_int_distribution<int>(1, 40)(gen);
        const int spin = std::uniform_int_distribution<int>(0, 20000)(gen);
        const QmTest::KilledChild child =
            QmTest::RunUntilKilled([&](int reportFd) { WriteUntilKilled(file_, round, reportFd); }, killAfter,
                                   [&] {
                                       // A varying pause lands the kill at a different point of the next write.
                                       volatile int sink = 0;
                                       for (int s = 0; s < spin; ++s) sink = sink + s;
                                   });
        // A writer that ended by itself hit an error, and the round would prove nothing about
        // being killed.
        ASSERT_TRUE(child.Killed()) << "the writer stopped by itself, status " << child.status;
        ASSERT_EQ(child.reportsBeforeKill, killAfter);
        // More reports may have been sent before the kill took effect, so the last one read
        // counts, not killAfter.
        const int last = child.reports.back();

        // Replays the writer's own arithmetic from 0 to last. Later writes overwrite earlier ones
        // to the same key, just as they do in the store.
        for (int i = 0; i <= last; ++i) {
            const int value = round * 100000 + i;
            expectInt["k" + std::to_string(i % 37)] = value;
            if (i % 5 == 0) expectText["t" + std::to_string(i % 11)] = std::to_string(value);
        }
        // The write in flight may or may not have landed.
        const int next = last + 1;
        // The writer works strictly in order, so only write last + 1 can be finished but
        // unreported. With last = 39 that is number 40, touching "k3" and "t7".
        const std::string nextKey = "k" + std::to_string(next % 37);
        const std::string nextText = "t" + std::to_string(next % 11);

        Engine::SqlitePreferenceStore store(file_);
        ASSERT_FALSE(store.IsInMemory());
        // A kill must not leave a file that the next start takes for damaged.
        ASSERT_TRUE(store.MovedAsideTo().empty());
        ASSERT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0) << log_.Captured().front().text;
        for (const auto& [key, value] : expectInt) {
            // The default -1 is never written, so a lost key cannot pass for a stored value.
            const int got = store.GetInt(key, -1);
            // For the key in flight both the old and the new value are right; for the others only
            // the expected one.
            if (key == nextKey && got == round * 100000 + next) continue;
            ASSERT_EQ(got, value) << key;
        }
        for (const auto& [key, value] : expectText) {
            const std::string got = store.GetString(key);
            // The integer and its text twin are two separate writes, so the kill can fall between
            // them and each is judged alone. A twin exists only for multiples of 5.
            if (next % 5 == 0 && key == nextText && got == std::to_string(round * 100000 + next)) continue;
            ASSERT_EQ(got, value) << key;
        }
        // Bring the expectation in line with what landed, for the next round.
        if (store.GetInt(nextKey, -1) == round * 100000 + next) expectInt[nextKey] = round * 100000 + next;
        if (next % 5 == 0 && store.GetString(nextText) == std::to_string(round * 100000 + next)) {
            expectText[nextText] = std::to_string(round * 100000 + next);
        }
    }
    // Finally the file itself is sound.
    sqlite3* db = nullptr;
    // The stores of the loop are closed by now. Opening read-only keeps this last look from
    // creating a file if there were none.
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // integrity_check answers with the single row "ok" when it finds nothing wrong, and with
    // descriptions of the problems otherwise.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // with statements left.
    sqlite3_finalize(check);
    sqlite3_close(db);
}

}  // namespace
