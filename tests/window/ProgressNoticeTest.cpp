// A store file held by another program: the window shows the player a one-line notice that
// progress is not being saved, plays on from the file's wins, and once the file is free again the
// next win is saved and the notice goes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

constexpr const char* kNotice = "Progress cannot be saved this time.";

int StoredInt(sqlite3* db, const char* key) {
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &read, nullptr);
    sqlite3_bind_text(read, 1, key, -1, SQLITE_STATIC);
    const int value = sqlite3_step(read) == SQLITE_ROW ? sqlite3_column_int(read, 0) : -1;
    sqlite3_finalize(read);
    return value;
}

// Mean luminance of a band of rows, as fractions of the window's height from the bottom.
double BandLuminance(const Image& image, double from, double to) {
    double sum = 0;
    int n = 0;
    for (int y = image.height - static_cast<int>(to * image.height);
         y < image.height - static_cast<int>(from * image.height); ++y)
        for (int x = 0; x < image.width; x += 4, ++n) sum += image.Luminance(x, y);
    return n > 0 ? sum / n : 0;
}

TEST(WindowProgressNotice, AHeldStoreIsNoticedOnScreenAndSavedOnceFree) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("notice");
    const std::string file = (s.dataDir() / "prefs.sqlite").string();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=WAL;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES('maxOpenLevel', 5), ('starsLevel_1', 2);"
                           "BEGIN EXCLUSIVE; DELETE FROM prefs WHERE key = 'none'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    std::string why;
    Options options;
    options.args = {"--level", "1"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    const nlohmann::json held = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Game" && j["input"]; });
    EXPECT_EQ(held["notice"], kNotice) << held.dump();
    EXPECT_EQ(held["prefs"]["maxOpenLevel"], 5) << "the file's wins are played";
    // The notice's dark strip at the foot, under the ground the level is played on.
    const Image noticed = s.Screenshot();
    EXPECT_LT(BandLuminance(noticed, 0.002, 0.025), 0.5 * BandLuminance(noticed, 0.04, 0.06));

    // Free again: the win is the next write, and it reaches the file.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto [x, y] = CellAt(held, 1, 1);
    ASSERT_GE(x, 0) << held.dump();
    s.Drag(x, y, x, y + held["window"]["cell"].get<int>());
    const nlohmann::json won = s.WaitFor([](const nlohmann::json& j) { return j["stars"] == 3 && j["notice"] == ""; });
    EXPECT_EQ(won["notice"], "") << won.dump();
    EXPECT_EQ(won["dialogs"], nlohmann::json::array({"WinDialog"})) << won.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();

    EXPECT_EQ(StoredInt(other, "starsLevel_1"), 3);
    EXPECT_EQ(StoredInt(other, "maxOpenLevel"), 5);
    sqlite3_close(other);
}

// A stored text is whatever the file holds: the session is still recorded whole.
TEST(WindowProgressNotice, ARecordingKeepsAStoredTextThatIsNotUtf8) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("record-bytes");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((s.dataDir() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                           "INSERT INTO prefs VALUES('lastRateUs', CAST(X'FE3132' AS TEXT)), ('maxOpenLevel', 4)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto recording = s.folder() / "session.json";
    std::string why;
    Options options;
    options.args = {"--level", "1", "--record", recording.string()};
    ASSERT_TRUE(s.Start(options, why)) << why;
    const nlohmann::json state = s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Game" && j["input"]; });
    EXPECT_EQ(state["notice"], "") << state.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
    std::ifstream in(recording);
    const auto script = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(script.is_discarded()) << s.Output();
    EXPECT_EQ(script["prefs"]["lastRateUs"],
              "\xef\xbf\xbd"
              "12");
    EXPECT_EQ(script["prefs"]["maxOpenLevel"], 4);
}

}  // namespace
}  // namespace Quillmoor::WindowTest
