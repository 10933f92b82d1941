// The game killed at random moments of a played session and started again on the same store
// file: every win it reported is still there, nothing is damaged, and the game always starts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/ui/ScrollRect.h"
#include "game/progress/LoadSaveManager.h"
#include "tests/game/screens/ScreensFixture.h"
#include "tests/support/KilledChild.h"

using namespace Engine;
using ScreensTest::ButtonStates;
using ScreensTest::Game;
using ScreensTest::SolutionSteps;

namespace fs = std::filesystem;

namespace {

// Plays on from the stored progress, level after level through the map, reporting each level
// once its win is on screen (its progress written); runs until killed.
[[noreturn]] void PlayUntilKilled(const fs::path& file, int reportFd) {
    Game game(std::make_unique<SqlitePreferenceStore>(file));
    game.Run(
        R"({"prefs": {"isRateUs": 1}, "start": {"scene": "Splash"}, "steps": [{"wait": 3}, {"click": "PlayButton"}, {"wait": 1.5}]})");
    for (;;) {
        MapController* map = game.Map();
        if (map == nullptr) _exit(3);
        const int level =
            std::min(LoadSaveManager::GetInstance().lastOpenLevel() + 1, LoadSaveManager::GetInstance().maxOpenLevel());
        if (level > 240) _exit(0);
        // As a player would, bring the pin into view before tapping it.
        if (GameObject* pin = game.host.world().FindObject(MapController::PinName(level), true))
            if (ScrollRect* view = map->scrollRect.Get()) view->ScrollToShow(pin->rectTransform(), 300);
        game.Run("{\"steps\": [{\"wait\": 0.1}, {\"click\": \"" + MapController::PinName(level) +
                 "\"}, {\"wait\": 1}, " + SolutionSteps(level) + ", {\"wait\": 1}]}");
        // A level the session could not play out is no win to report.
        if (::testing::Test::HasFailure()) _exit(5);
        if (write(reportFd, &level, sizeof level) != static_cast<ssize_t>(sizeof level)) _exit(4);
        game.Run(R"({"steps": [{"click": "WinMapButton"}, {"wait": 1.5}]})");
    }
}

class SessionKill : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-session-kill-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = SqlitePreferenceStore::FileIn(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_, file_;
};

TEST_F(SessionKill, NoSavedWinIsLostAndTheGameStartsAfterEveryKill) {
    const int rounds = std::max(3, static_cast<int>(16 * QM_TEST_SCALE));
    std::mt19937 gen(20261223);
    int reported = 0;  // the highest level reported won
    for (int round = 1; round <= rounds && reported < 240; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int killAfter = std::uniform_int_distribution<int>(0, 2)(gen);
        const int pauseMicros = std::uniform_int_distribution<int>(0, 60000)(gen);
        const QmTest::KilledChild child =
            QmTest::RunUntilKilled([&](int reportFd) { PlayUntilKilled(file_, reportFd); }, killAfter,
                                   [&] { usleep(static_cast<useconds_t>(pauseMicros)); });
        // Reports written before the kill count as finished wins too.
        for (int level : child.reports) reported = std::max(reported, level);
        ASSERT_TRUE(child.Killed() || child.ExitedCleanly()) << "the session failed on its own: " << child.status;

        Game again(std::make_unique<SqlitePreferenceStore>(file_));
        again.Run(R"({"start": {"scene": "Splash"}, "steps": [{"wait": 3}, {"click": "PlayButton"}, {"wait": 1.5}]})");
        ASSERT_EQ(again.Scene(), "Map") << "the game starts";
        for (const auto& line : again.host.log().Captured()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
        PreferenceStore& prefs = again.host.prefs();
        if (reported > 0) {
            EXPECT_GE(prefs.GetInt("maxOpenLevel"), reported + 1);
            EXPECT_EQ(prefs.GetInt("isRateUs"), 1);
        }
        // Every reported level keeps its three stars; no star count lies outside 0 to 3.
        const std::string states = ButtonStates(*again.Map());
        for (int l = 1; l <= reported; ++l) EXPECT_EQ(states[static_cast<std::size_t>(l - 1)], '3') << "level " << l;
        for (const auto& [key, value] : prefs.All())
            if (key.rfind("starsLevel_", 0) == 0) {
                ASSERT_TRUE(std::holds_alternative<int>(value)) << key;
                EXPECT_GE(std::get<int>(value), 0) << key;
                EXPECT_LE(std::get<int>(value), 3) << key;
            }
    }
    EXPECT_GT(reported, 0) << "the sessions got far enough to win a level";
    RecordProperty("highestLevelReported", reported);
}

}  // namespace
