// Hints and tutorial levels on the game screen: two solution moves per hint, the finger's cycle,
// a move off the solution, the hint restart, the pointer to the hint button, and tutorial input.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/play/UIBuyHint.h"
#include "tests/support/BoardFixture.h"

using namespace QmTest;
using Quillmoor::Scenario::Script;
using Cells = std::vector<std::array<int, 2>>;

namespace {

// The first built-in level past the tutorials with a solution of five or six moves: room for
// three hints, the last of which reveals every move.
int HintLevelNumber() {
    // A hint reveals two moves at a time, so five moves are revealed as 2, 4, 5 and six as 2, 4,
    // 6. A number for which LoadModels gives no model is passed over.
    for (int n = 12; n <= Parcer::CountLevels; ++n) {
        auto m = Parcer::Instance().LoadModels(n);
        if (m && !m->levelInfo.isTutorial && (m->solutions.size() == 5 || m->solutions.size() == 6)) return n;
    }
    return 0;
}

Script HintLevel() {
    Script s;
    s.startLevel = HintLevelNumber();
    // The chosen level is 12 or higher, where the rating prompt would otherwise open and hold
    // input until it is answered.
    s.prefs = {{"isRateUs", 1}};
    return s;
}

const Parcer::SolutionObject& SolutionMove(BoardFixture& f, int i) {
    return f.controller().modelLevel->solutions[static_cast<std::size_t>(i)];
}

// The start and target cell of solution move i in the level's own columns, without the border:
// move (0, 2) right gives {0, 2} and {1, 2}. This is the form HintCells answers in.
Cells Shows(BoardFixture& f, int i) {
    const auto& s = SolutionMove(f, i);
    auto [dx, dy] = GameController::GetDirection(s.direction);
    return {{s.x, s.y}, {s.x + dx, s.y + dy}};
}

// True means that the gesture was made and the board came to rest, not that the move was accepted;
// the tests read that from currentMove or from the next cells shown.
bool Follow(BoardFixture& f, int i) {
    const auto& s = SolutionMove(f, i);
    return f.Swipe(s.x, s.y, s.direction) && f.Still();
}

// The panel must have finished opening before its confirm button is clicked, and the last wait
// covers what the hint sets off, be it a search or a restart. A failed step stops the chain.
bool GrantHint(BoardFixture& f) {
    return f.Click("HintButton") && f.Still() && f.Click("HintConfirmButton") && f.Still();
}

int Count(const std::vector<Engine::LogLine>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.text == text ? 1 : 0;
    return n;
}

}  // namespace

TEST(Hints, EachHintRevealsTwoMovesAndAMoveOffTheSolutionStopsThemUntilTheNext) {
    BoardFixture f;
    f.StartScript(HintLevel());
    GameController& gc = f.controller();
    const int n = GameController::numberLevel;
    ASSERT_GE(n, 12) << "no built-in level fits";
    const int moves = static_cast<int>(gc.modelLevel->solutions.size());
    EXPECT_TRUE(Quillmoor::Scenario::HintCells().empty()) << "no hint before one is granted";
    ASSERT_NE(Engine::CurrentWorld().FindObject("HintButton"), nullptr);
    // Empties the captured log, so the event counted below can come just from this hint.
    f.host.log().TakeCaptured();

    ASSERT_TRUE(GrantHint(f));
    // countByHint is the number of solution moves revealed so far, not of hints granted. The
    // finger shows move currentMove while that is below countByHint: with 2 revealed it shows
    // moves 0 and 1 and stops at 2.
    EXPECT_EQ(gc.countByHint, 2);
    EXPECT_EQ(gc.currentMove, 0) << "standing where the hint starts: no restart";
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 0));
    EXPECT_EQ(f.host.prefs().GetInt("currentVideos"), 1);
    EXPECT_EQ(Count(f.host.log().TakeCaptured(), "Analytics event: Event / Event / hint_" + std::to_string(n)), 1);
    ASSERT_TRUE(Follow(f, 0));
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 1));
    ASSERT_TRUE(Follow(f, 1));
    EXPECT_TRUE(Quillmoor::Scenario::HintCells().empty()) << "both revealed moves made";

    ASSERT_TRUE(GrantHint(f));
    EXPECT_EQ(gc.countByHint, 4);
    EXPECT_EQ(gc.currentMove, 2);
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 2));
    ASSERT_TRUE(Follow(f, 2));
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 3));

    // Off the solution: the same block the other way.
    const auto& s3 = SolutionMove(f, 3);
    bool moved = false;
    for (const char* dir : {"left", "right", "down", "up"}) {
        if (s3.direction == dir) continue;
        ASSERT_TRUE(f.Swipe(s3.x, s3.y, dir));
        ASSERT_TRUE(f.Still());
        // A refused swipe leaves currentMove at 3 and the block in its place, so the next
        // direction can be tried from the same cell. 4 means the wrong move was played.
        if (gc.currentMove == 4) {
            moved = true;
            break;
        }
    }
    ASSERT_TRUE(moved) << "no other move of that block was accepted";
    EXPECT_FALSE(gc.isNeedHint);
    EXPECT_TRUE(Quillmoor::Scenario::HintCells().empty()) << "the finger stops after a wrong move";

    // Off the solution the hint searches from the board as it stands instead of restarting, and
    // the finger shows the search's moves, two of them; followed, they win in what they claimed.
    ASSERT_TRUE(GrantHint(f));
    EXPECT_EQ(gc.currentMove, 4) << "no restart";
    EXPECT_EQ(gc.countRestarting, 0);
    EXPECT_EQ(gc.countByHint, 4) << "a search reveals nothing of the reference";
    const auto dump = f.Dump();
    ASSERT_FALSE(dump["hint"].empty()) << dump.dump();
    EXPECT_NE(dump["banner"].get<std::string>().find("Best from here"), std::string::npos) << dump.dump();
    // The dump is read again on each pass, because the cells change after a move, and the loop
    // ends early when no hint is left to show.
    for (int shown = 0; shown < 2 && !f.Dump()["hint"].empty(); ++shown) {
        const auto cells = f.Dump()["hint"];
        // The difference between target and start gives the direction: cells [2, 1] and [2, 0]
        // give dx 0 and dy -1, so down.
        const int dx = cells[1][0].get<int>() - cells[0][0].get<int>();
        const int dy = cells[1][1].get<int>() - cells[0][1].get<int>();
        const char* dir = dx < 0 ? "left" : dx > 0 ? "right" : dy > 0 ? "up" : "down";
        ASSERT_TRUE(f.Swipe(cells[0][0].get<int>(), cells[0][1].get<int>(), dir));
        ASSERT_TRUE(f.Still());
    }
    EXPECT_LE(gc.currentMove, moves + 2);
}

TEST(Hints, TheFingerSlidesForASecondFadesAndStartsAgainAfterTwoAndAHalf) {
    BoardFixture f;
    f.StartScript(HintLevel());
    ASSERT_TRUE(GrantHint(f));
    GameController& gc = f.controller();
    Engine::GameObject* finger = gc.finger.Get();
    ASSERT_NE(finger, nullptr);
    auto* sr = finger->GetComponent<Engine::SpriteRenderer>();
    const auto& s = SolutionMove(f, 0);
    auto [dx, dy] = GameController::GetDirection(s.direction);
    // arrayObjects counts the border columns and the solution does not, so countLR is added to x:
    // with one border column, level column 0 is grid column 1. Rows need no shift.
    const Engine::Vec3 from = gc.arrayObjects.at(gc.countLR + s.x, s.y)->transform().localPosition;
    const Engine::Vec3 to = gc.arrayObjects.at(gc.countLR + s.x + dx, s.y + dy)->transform().localPosition;
    ASSERT_TRUE(finger->activeSelf());
    EXPECT_NEAR(sr->color.a, 1, 1e-6);
    // The checks fall at 1.1, 2.1 and 2.6 seconds, a tenth after the slide ends at 1, the fade
    // ends at 2 and the new cycle starts at 2.5, so they do not depend on the exact frame of a
    // change.
    f.Wait(1.1);
    EXPECT_NEAR(finger->transform().localPosition.x, to.x, 1e-4);
    EXPECT_NEAR(finger->transform().localPosition.y, to.y, 1e-4);
    f.Wait(1.0);
    EXPECT_NEAR(sr->color.a, 0, 1e-4) << "faded out in the second second";
    f.Wait(0.5);
    EXPECT_NEAR(sr->color.a, 1, 1e-6) << "the next cycle has begun";
    EXPECT_TRUE(finger->activeSelf());
    (void)from;
}

TEST(Hints, ThePointerToTheHintButtonShowsOnTheThirdRestartAndAReleaseHidesIt) {
    BoardFixture f;
    f.StartScript(HintLevel());
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(f.Click("RestartButton"));
        ASSERT_TRUE(f.Still());
        EXPECT_EQ(Engine::CurrentWorld().FindObject("TutorialHintPointer") != nullptr, i == 3) << "after restart " << i;
    }
    EXPECT_EQ(f.host.prefs().GetInt("countRestart"), 3);
    const auto& s = SolutionMove(f, 0);
    ASSERT_TRUE(f.Swipe(s.x, s.y, s.direction));
    EXPECT_EQ(Engine::CurrentWorld().FindObject("TutorialHintPointer"), nullptr);
}

// The offer promises the moves a hint will really show: two, or one where the solution ends.
TEST(Hints, TheOfferSaysHowManyMovesItWillShow) {
    // A hint offers the smaller of two and the moves not yet revealed: 3 moves with 2 revealed
    // leave 1, and 5 with 2 leave 3, so two are offered.
    struct Case {
        int moves, revealed;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, "The next move of the solution will be shown."},
        {3, 0, "The next two moves of the solution will be shown."},
        {3, 2, "The next move of the solution will be shown."},
        {5, 2, "The next two moves of the solution will be shown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moves) + " moves, " + std::to_string(c.revealed) + " revealed");
        BoardFixture f;
        Script s;
        s.levels[20] = LevelFromRows({"01", "10", "10"},
                                     std::vector<Move>(static_cast<std::size_t>(c.moves), Move{0, 0, QmTest::D::Up}));
        s.startLevel = 20;
        s.prefs = {{"isRateUs", 1}};
        f.StartScript(s);
        GameController& gc = f.controller();
        gc.countByHint = c.revealed;
        ASSERT_EQ(gc.modelLevel->solutions.size(), static_cast<std::size_t>(c.moves));
        gc.HintButton();
        ASSERT_NE(gc.uiBuyHint->message.Get(), nullptr);
        EXPECT_EQ(gc.uiBuyHint->message->text, c.message);
    }
}

TEST(Tutorial, OnlyTheNextSolutionMoveIsTaken) {
    BoardFixture f;
    Script s;
    // Two pairs of columns, each cleared by one exchange at the top: left pair first.
    s.levels[7] = LevelFromRows({"0123", "1032", "1032"}, {{0, 2, QmTest::D::Right}, {2, 2, QmTest::D::Right}}, true);
    s.startLevel = 7;
    f.StartScript(s);
    GameController& gc = f.controller();
    ASSERT_TRUE(gc.modelLevel->levelInfo.isTutorial);
    EXPECT_EQ(Engine::CurrentWorld().FindObject("HintButton"), nullptr) << "tutorial levels offer no hints";
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 0)) << "the finger shows the move at once";
    // The second move first, and the right block the wrong way, are refused.
    ASSERT_TRUE(f.Swipe(2, 2, "right"));
    ASSERT_TRUE(f.Still());
    // This is the same exchange as the first solution move, made from the other block. It is
    // refused too, since the start cell must match and not just the pair of cells.
    ASSERT_TRUE(f.Swipe(1, 2, "left"));
    ASSERT_TRUE(f.Still());
    ASSERT_TRUE(f.Swipe(0, 2, "down"));
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(gc.currentMove, 0);
    EXPECT_EQ(f.Rows(), (std::vector<std::string>{".0123.", ".1032.", ".1032."}));
    // The top exchange turns columns 0 and 1 into 1, 1, 1 and 0, 0, 0, which clear. Columns 2 and
    // 3 keep 2, 3, 3 and 3, 2, 2 until the second move does the same for them and wins.
    ASSERT_TRUE(Follow(f, 0));
    EXPECT_EQ(gc.currentMove, 1);
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 1));
    ASSERT_TRUE(Follow(f, 1));
    EXPECT_EQ(f.Dump()["dialogs"], std::vector<std::string>{"WinDialog"});
}

// A search that cannot finish in its budget falls back to the hint's restart: the level starts
// over without the player's restart count, and the finger shows the reference from its start.
TEST(Hints, ASearchOutOfBudgetRestartsAsTheHintAlwaysDid) {
    BoardFixture f;
    f.StartScript(HintLevel());
    GameController& gc = f.controller();
    // Set before the hint is asked for, and so small that the search gives up without an answer.
    gc.hintBudget = HintBudget{1, 16};
    const auto& s0 = SolutionMove(f, 0);
    bool off = false;
    // A hint on the solution simply reveals the next moves, so a move off it has to come first for
    // the search to run at all.
    for (const char* dir : {"left", "right", "down", "up"}) {
        if (s0.direction == dir) continue;
        ASSERT_TRUE(f.Swipe(s0.x, s0.y, dir));
        ASSERT_TRUE(f.Still());
        if (gc.currentMove == 1) {
            off = true;
            break;
        }
    }
    ASSERT_TRUE(off) << "no other move of the first block was accepted";
    ASSERT_TRUE(GrantHint(f));
    EXPECT_EQ(gc.currentMove, 0) << "restarted";
    EXPECT_EQ(gc.countRestarting, 1);
    EXPECT_EQ(f.host.prefs().GetInt("countRestart"), 0) << "a hint's restart is not the player's";
    EXPECT_EQ(Quillmoor::Scenario::HintCells(), Shows(f, 0));
}
