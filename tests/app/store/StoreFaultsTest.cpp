// A player's data folder as real machines leave it: held by another program, read-only, on a
// full disk, with a damaged table, or not a folder at all. `quillmoor-scenario --data-dir` wins a
// level on it; the game must go on, say when the win cannot be saved, and never lose or move the
// file that holds the earlier wins.
#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/SqlitePreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// Puts the store file or its folder into a faulty state, lets the scenario command win level 5 on
// it in a child process, then checks both what the game reported and what is left on disk. SetUp
// makes a new folder and the winning script, EarlierWins seeds the store, Play runs the command,
// and ExpectWon reads its two dumps. The disk is checked separately, by raw bytes or through
// SQLite, so the game's own report is not taken as proof.
constexpr const char* kNotice = "Progress cannot be saved this time.";
// Used as both the user id and the group id when root is dropped.
constexpr uid_t kNobody = 65534;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Level 5 as shipped, won by its own reference solution.
std::string WinLevelFiveScript() {
    // Read with at() further down, so a level without a solution throws instead of giving a script
    // that does nothing.
    const auto level = nlohmann::json::parse(ReadBytes(fs::path(QM_SOURCE_DIR) / "assets" / "Levels" / "Level_5.json"));
    // The start dump comes before the first wait, so it shows the notice as it stands at the very
    // beginning.
    nlohmann::json steps = nlohmann::json::array({{{"dump", "start"}}, {{"still", true}}});
    for (const auto& move : level.at("solution")) {
        steps.push_back({{"swipe", {move.at("x"), move.at("y"), move.at("direction")}}});
        steps.push_back({{"still", true}});
    }
    steps.push_back({{"wait", 1}});
    steps.push_back({{"dump", "won"}});
    return nlohmann::json{{"seed", 1}, {"start", {{"level", 5}}}, {"steps", steps}}.dump();
}

struct Played {
    int status = -1;
    std::vector<nlohmann::json> dumps;
    std::string err;
    // Needs at least one dump; ExpectWon checks the count before it calls this.
    const nlohmann::json& Last() const { return dumps.back(); }
};

class StoreFaultsTest : public ::testing::Test {
public:
    void SetUp() override {
        // Process id and test name together keep tests that run side by side out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("qm-store-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        data_ = root_ / "data";
        fs::create_directories(data_);
        script_ = root_ / "win.json";
        std::ofstream(script_) << WinLevelFiveScript();
    }
    void TearDown() override {
        // The mount has to go first, or the folder under it could not be removed. The lazy detach
        // works even while something still holds a file open there.
        if (mounted_) umount2(data_.c_str(), MNT_DETACH);
        std::error_code ec;
        // A test may have left the folder read-only, and its files could not be deleted then. The
        // error code keeps a failure here from throwing during clean-up.
        fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    fs::path File() const { return Engine::SqlitePreferenceStore::FileIn(data_); }

    // Four levels won before this run.
    void EarlierWins() {
        // The store is a local, destroyed before the game opens the same file.
        Engine::SqlitePreferenceStore store(File());
        ASSERT_TRUE(store.SetInt("maxOpenLevel", 5));
        for (int level = 1; level <= 4; ++level) ASSERT_TRUE(store.SetInt("starsLevel_" + std::to_string(level), 3));
    }

    // The store file holds the earlier wins, read with SQLite itself.
    void ExpectEarlierWinsInFile() {
        sqlite3* db = nullptr;
        // As it stands on disk: a full disk cannot give a reader its shared-memory file.
        const std::string uri = "file:" + File().string() + "?immutable=1";
        ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &read, nullptr), SQLITE_OK);
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, int>>{{"maxOpenLevel", 5}, {"starsLevel_1", 3}, {"starsLevel_4", 3}}) {
            sqlite3_bind_text(read, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(read), SQLITE_ROW) << key;
            // The type is checked on its own because sqlite3_column_int would turn the text "3"
            // into 3 and hide the difference.
            EXPECT_EQ(sqlite3_column_type(read, 0), SQLITE_INTEGER) << key;
            // At least, not exactly: once a later run has saved its win, maxOpenLevel is 6 and no
            // longer 5.
            EXPECT_GE(sqlite3_column_int(read, 0), value) << key;
            // A statement must be reset before the next key can be bound to it.
            sqlite3_reset(read);
        }
        sqlite3_finalize(read);
        sqlite3_close(db);
    }

    // Runs the scenario command on the data folder; `asNobody` drops root first (root ignores
    // file modes), with the test folder made over to nobody.
    Played Play(const fs::path& dataDir, bool asNobody = false) {
        const fs::path out = root_ / "out.jsonl", err = root_ / "err.txt";
        if (asNobody) {
            // lchown changes a link itself and not its target. The iterator does not yield the
            // root folder, which is why that gets its own call below.
            for (const auto& entry : fs::recursive_directory_iterator(root_))
                EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
            EXPECT_EQ(chown(root_.c_str(), kNobody, kNobody), 0);
        }
        const std::string tool = (fs::path(QM_BINARY_DIR) / "app" / "quillmoor-scenario").string();
        // Text still buffered at the fork would exist in both processes and could be written
        // twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // The user id goes last, since without root the process could no longer change its
            // groups. The exit codes tell the failures apart: 77 for the change of user, 78 for
            // the redirection, 79 for a command that could not be started.
            if (asNobody && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                             setresuid(kNobody, kNobody, kNobody) != 0))
                _exit(77);
            // Done after the change of user, so the output files are opened with the same rights
            // the game will have.
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(78);
            execl(tool.c_str(), tool.c_str(), "--data-dir", dataDir.c_str(), script_.c_str(), nullptr);
            _exit(79);
        }
        Played r;
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        // Death by a signal is reported the way a shell does it: signal 9 gives 137, which the
        // checks for status 0 refuse.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::istringstream lines(ReadBytes(out));
        for (std::string line; std::getline(lines, line);) r.dumps.push_back(nlohmann::json::parse(line));
        r.err = ReadBytes(err);
        return r;
    }

    // A won run: the game went on to the win dialog and the running game counts the win.
    static void ExpectWon(const Played& r, bool saved, bool earlier = true) {
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 2u) << r.err;
        EXPECT_EQ(r.Last()["dialogs"], nlohmann::json::array({"WinDialog"}));
        // Winning level 5 opens level 6, and the running game must count that even when nothing
        // can be saved.
        EXPECT_EQ(r.Last()["prefs"]["maxOpenLevel"], 6);
        if (earlier) {
            EXPECT_EQ(r.Last()["prefs"]["starsLevel_4"], 3) << "earlier wins are played from the file";
        }
        EXPECT_EQ(r.Last()["notice"], saved ? "" : kNotice);
        EXPECT_EQ(r.dumps[0]["notice"], saved ? "" : kNotice) << "shown from the first screen on";
    }

    fs::path root_, data_, script_;
    bool mounted_ = false;
};

TEST_F(StoreFaultsTest, AFileHeldByAnotherProgramIsPlayedAndKept) {
    EarlierWins();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // The exclusive transaction holds the lock for as long as the game runs. The DELETE names a
    // key that EarlierWins does not write, so the wins stay as they are.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM prefs WHERE key = 'none'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const Played held = Play(data_);
    // The lock must be released before the second run, which is expected to save.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ExpectWon(held, false);
    const std::string log = held.dumps[0]["log"].dump();
    EXPECT_NE(log.find("locked"), std::string::npos) << log;
    EXPECT_NE(log.find(File().string()), std::string::npos) << log;
    ExpectEarlierWinsInFile();
    // Free again: the next run saves its win.
    ExpectWon(Play(data_), true);
    Engine::SqlitePreferenceStore after(File());
    EXPECT_EQ(after.GetInt("maxOpenLevel"), 6);
}

TEST_F(StoreFaultsTest, AReadOnlyFileOrFolderIsPlayedAndLeftAsItWas) {
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "read-only folder" : "read-only file");
        // Both rounds share one test, so the fixture is taken down and set up again by hand to
        // give the second a new folder with normal rights.
        TearDown();
        SetUp();
        EarlierWins();
        const std::string before = ReadBytes(File());
        // The folder gets read and execute, the file only read. Without execute on the folder, the
        // file inside could not even be opened for reading.
        fs::permissions(folder ? data_ : File(),
                        fs::perms::owner_read | (folder ? fs::perms::owner_exec : fs::perms::none),
                        fs::perm_options::replace);
        // Only root needs the change of user; for an ordinary user the modes already apply.
        const Played r = Play(data_, geteuid() == 0);
        if (r.status == 77) GTEST_SKIP() << "cannot become nobody here";
        ExpectWon(r, false);
        // Gives the owner back full access before the file is compared and the folder listed.
        fs::permissions(data_, fs::perms::owner_all, fs::perm_options::replace);
        EXPECT_EQ(ReadBytes(File()), before) << "not written, not moved";
        for (const auto& e : fs::directory_iterator(data_))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    }
}

TEST_F(StoreFaultsTest, AFullDiskKeepsTheFileAndItsWins) {
    if (geteuid() != 0 || mount("tmpfs", data_.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no small tmpfs here (needs root and mount rights): " << std::strerror(errno);
    // Set at once, so that TearDown unmounts even if a later step fails.
    mounted_ = true;
    // Written after the mount, because a mount hides what the folder held before.
    EarlierWins();
    // Fill every free byte.
    {
        std::ofstream filler(data_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Ends when a write fails, which is the sign that the disk is full.
        while (filler.write(block.data(), block.size())) {}
    }
    const Played full = Play(data_);
    ExpectWon(full, false);
    EXPECT_TRUE(fs::is_regular_file(File()));
    ExpectEarlierWinsInFile();
    fs::remove(data_ / "filler");
    // With the filler gone the same folder works again: the earlier wins are still read and the
    // new one is saved.
    ExpectWon(Play(data_), true);
    ExpectEarlierWinsInFile();
}

TEST_F(StoreFaultsTest, ADamagedTableIsMovedAsideAndTheWinSavedFresh) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // The value column is declared TEXT, so SQLite stores the number 5 as text, unlike the
    // integers the other tests expect in this table.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value TEXT) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES('maxOpenLevel', 5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string before = ReadBytes(File());
    const Played r = Play(data_);
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty notice means saving works again: the win goes to a new file, not the damaged one.
    EXPECT_EQ(r.Last()["notice"], "");
    EXPECT_EQ(r.Last()["prefs"]["starsLevel_5"], 3);
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(data_))
        if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    // Moved aside byte for byte, so nothing in the old file is lost.
    EXPECT_EQ(ReadBytes(aside[0]), before);
}

// A stored text is whatever bytes the file holds; each dump must still be one JSON line.
TEST_F(StoreFaultsTest, AStoredTextThatIsNotUtf8IsDumpedWithReplacement) {
    EarlierWins();
    {
        Engine::SqlitePreferenceStore store(File());
        // The literal is split because a hex escape takes in all hex digits that follow: "\xfe12"
        // would be one escape. The byte FE never occurs in valid UTF-8.
        ASSERT_TRUE(store.SetString("lastRateUs",
                                    "\xfe"
                                    "12"));
    }
    const Played r = Play(data_);
    ExpectWon(r, true);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character; the valid "12" after it is
    // kept.
    EXPECT_EQ(r.Last()["prefs"]["lastRateUs"],
              "\xef\xbf\xbd"
              "12");
}

TEST_F(StoreFaultsTest, ADataFolderThatIsAFileIsNamedAndLeftAlone) {
    const fs::path notFolder = root_ / "plain";
    std::ofstream(notFolder) << "mine";
    const Played r = Play(notFolder);
    // No earlier wins are expected, since there is no folder to read them from.
    ExpectWon(r, false, false);
    const std::string log = r.dumps[0]["log"].dump();
    EXPECT_NE(log.find(notFolder.string() + " is not a folder"), std::string::npos) << log;
    EXPECT_EQ(ReadBytes(notFolder), "mine");
}

}  // namespace
