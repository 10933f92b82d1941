// Every built-in level's reference solution, played through the game screen, wins with three
// stars.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/play/UIGameView.h"
#include "tests/support/BoardFixture.h"

using namespace QmTest;

TEST(BuiltInLevels, EveryReferenceSolutionWinsWithThreeStars) {
    const std::filesystem::path dir = std::filesystem::path(QM_BUILD_ASSETS_DIR) / "Levels";
    std::vector<int> numbers;
    for (int n = 1; n <= Parcer::CountLevels; ++n)
        if (std::filesystem::exists(dir / ("Level_" + std::to_string(n) + ".json"))) numbers.push_back(n);
    // The test is skipped unless every level file is present, so a partly built set of assets does
    // not count as a failure.
    if (numbers.size() < static_cast<std::size_t>(Parcer::CountLevels))
        GTEST_SKIP() << "only " << numbers.size() << " of " << Parcer::CountLevels << " built-in levels exist yet";

    BoardFixture f;
    std::vector<std::string> failures;
    // Plays one level and returns the reason it failed, or an empty string for a win. The fixture
    // is shared by all levels, and each call starts a new script on it.
    auto play = [&f](int n) -> std::string {
        Quillmoor::Scenario::Script s;
        s.startLevel = n;
        s.prefs = {{"isRateUs", 1}};
        f.StartScript(s);
        // Fetched again after each start, so no pointer from the previous level is used.
        GameController* gc = GameController::instance.Get();
        if (gc == nullptr || !gc->modelLevel) return "no model";
        // A copy, so the loop does not depend on what play does to the model.
        const auto solution = gc->modelLevel->solutions;
        for (std::size_t i = 0; i < solution.size(); ++i) {
            if (!f.Swipe(solution[i].x, solution[i].y, solution[i].direction) || !f.Still()) return f.err.str();
            // Each swipe must count as exactly one move: after solution[0] the counter has to be
            // 1.
            if (gc->currentMove != static_cast<int>(i) + 1) return "move " + std::to_string(i) + " was refused";
        }
        if (gc->OpenDialogs() != std::vector<std::string>{"WinDialog"}) return "not won";
        if (gc->gameView->countStars != 3) return std::to_string(gc->gameView->countStars) + " stars";
        if (f.host.prefs().GetInt("starsLevel_" + std::to_string(n)) != 3) return "three stars not saved";
        return {};
    };
    // Failures are collected instead of stopping at the first, so one run names every level that
    // needs attention.
    for (int n : numbers)
        if (std::string why = play(n); !why.empty()) failures.push_back("level " + std::to_string(n) + ": " + why);
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
}
