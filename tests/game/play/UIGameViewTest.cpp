// The head-up display: level number with the endless cap, moves over the reference length with
// its pulse, and the stars the next move would earn.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/play/UIGameView.h"
#include "tests/support/BoardFixture.h"

using namespace QmTest;

// Plays moves that change nothing on a level with a long reference solution and reads the labels
// after each one, until the level is lost. The level number is then set directly on the same view,
// as its formatting does not depend on the board. The second test starts the screen with and
// without a safe area and checks the bar's place, then presses a button on it.
TEST(UIGameView, LevelNumberMovesAndStars) {
    BoardFixture f;
    Quillmoor::Scenario::Script s;
    // One swipe clears this board, but the four swaps of equal blocks pad the solution to five.
    // The reference length becomes 5, which leaves room to watch the stars fall one by one.
    s.levels[7] = LevelFromRows({"01", "10", "10"}, {{0, 2, QmTest::D::Right},
                                                     {0, 0, QmTest::D::Up},
                                                     {0, 0, QmTest::D::Up},
                                                     {0, 0, QmTest::D::Up},
                                                     {0, 0, QmTest::D::Up}});
    s.startLevel = 7;
    f.StartScript(s);
    UIGameView& view = *f.controller().gameView;
    EXPECT_EQ(view.levelText->text, "7");
    EXPECT_EQ(view.movesText->text, "Moves\n0/5\n7 left");
    EXPECT_EQ(view.movesText->transform().localScale.x, 1) << "no pulse at the start";
    // The reference of 5 plus the two extra moves after which the level is lost.
    EXPECT_EQ(view.countStars, 7);

    // m = 5: three stars after 4 moves, two after 5, one after 6, none (and lost) after 7; the
    // third line counts the moves before the loss down to the last one.
    struct After {
        int move, shown;
        const char* left;
    };
    // The moves left are 7 minus the moves made: 6 after the first, 2 after the fifth. The sixth
    // shows words in place of a 1, and the seventh drops the line.
    const After stars[] = {{1, 3, "\n6 left"}, {2, 3, "\n5 left"},    {3, 3, "\n4 left"}, {4, 3, "\n3 left"},
                           {5, 2, "\n2 left"}, {6, 1, "\nLast move"}, {7, 0, ""}};
    for (auto [move, shown, left] : stars) {
        ASSERT_TRUE(f.Swipe(0, 0, "up"));
        if (move == 1) {
            // Sampled after a single frame, before Still() lets the screen settle and the label
            // return to rest.
            f.host.StepFrame();
            EXPECT_GT(view.movesText->transform().localScale.x, 1) << "the first move pulses the label";
        }
        ASSERT_TRUE(f.Still());
        EXPECT_EQ(view.movesText->text, "Moves\n" + std::to_string(move) + "/5" + left);
        EXPECT_EQ(view.StarsShown(), shown) << "after move " << move;
    }
    EXPECT_EQ(f.controller().OpenDialogs(), std::vector<std::string>{"LoseDialog"});

    // 9998 is the last number shown as it is; from 9999 on the text stays the same.
    const std::pair<int, const char*> numbers[] = {{9998, "9998"}, {9999, "9999+"}, {12000, "9999+"}, {241, "241"}};
    for (auto [n, text] : numbers) {
        view.UpdateLevelNumber(n);
        EXPECT_EQ(view.levelText->text, text);
    }
}

TEST(UIGameView, TheTopBarMovesOutOfATopInsetAndStaysUsable) {
    for (bool inset : {false, true}) {
        SCOPED_TRACE(inset ? "inset" : "no inset");
        BoardFixture f;
        // Set before the screen starts, so the bar is laid out with the inset from the beginning.
        if (inset) f.host.world().screen.safeArea = {0, 0, 1080, 1800};
        f.Start(LevelFromRows({"01", "10", "10"}, {{0, 2, QmTest::D::Right}}));
        const Engine::GameObject* bar = Engine::CurrentWorld().FindObject("TopBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->rectTransform().anchoredPosition.y, inset ? -100 : 0);
        // The click has to find the button at its moved place, which shows that the hit area went
        // along with the bar.
        ASSERT_TRUE(f.Click("PauseButton"));
        EXPECT_EQ(f.controller().OpenDialogs(), std::vector<std::string>{"PauseDialog"});
    }
}
