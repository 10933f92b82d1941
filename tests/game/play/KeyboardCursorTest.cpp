// Keyboard play: the cursor moves over the cells, a picked block is swiped by an arrow through the
// block's own pointer path (the same result as a finger), and the input gate holds for keys too.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "game/play/KeyboardCursor.h"
#include "tests/support/BoardFixture.h"

using namespace Engine;

namespace {

// Level 1's board: the middle column exchanged downwards clears it.
const std::vector<std::string> kRows = {"404", "040"};

struct Keys {
    QmTest::BoardFixture& f;
    void operator()(std::initializer_list<Key> keys) {
        for (Key k : keys) {
            f.host.Key(k);
            f.host.StepFrame();
        }
    }
};

KeyboardCursor& Cursor(QmTest::BoardFixture& f) {
    KeyboardCursor& c = AddKeyboardCursor(f.controller());
    f.host.StepFrame();  // started
    return c;
}

}  // namespace

TEST(KeyboardCursor, ArrowsMoveTheCursorOverTheGridAfterTheFirstKeyShowsIt) {
    QmTest::BoardFixture f;
    f.Start(QmTest::LevelFromRows(kRows));
    KeyboardCursor& c = Cursor(f);
    EXPECT_EQ(&AddKeyboardCursor(f.controller()), &c);  // one cursor per screen
    EXPECT_FALSE(c.shown);
    const int startX = c.cellX;
    Keys{f}({Key::Right});
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.cellX, startX);
    Keys{f}({Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right});
    EXPECT_EQ(c.cellX, f.controller().arrayObjects.width() - 1);  // held at the edge
    Keys{f}({Key::Down, Key::Down, Key::Down});
    EXPECT_EQ(c.cellY, 0);
    Keys{f}({Key::Up, Key::Left});
    EXPECT_EQ(c.cellY, std::min(1, f.controller().arrayObjects.height() - 1));
    EXPECT_EQ(c.cellX, f.controller().arrayObjects.width() - 2);

    // The outline is drawn over the blocks, and goes away when the pointer is used.
    GameObject* top = f.host.world().FindObject("KeyboardCursorTop");
    ASSERT_NE(top, nullptr);
    SpriteRenderer* sr = top->GetComponent<SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_TRUE(sr->hasSprite());
    EXPECT_GT(sr->sortingOrder, f.controller().maxSorting);
    f.host.Tap({5, 5});
    EXPECT_FALSE(c.shown);
    EXPECT_FALSE(sr->hasSprite());
}

TEST(KeyboardCursor, PickAndArrowPlayTheSameMoveAsAFingerSwipe) {
    std::vector<std::string> byFinger;
    int fingerMoves = 0;
    {
        QmTest::BoardFixture f;
        f.Start(QmTest::LevelFromRows(kRows));
        ASSERT_TRUE(f.Swipe(1, 1, "down"));
        ASSERT_TRUE(f.Still());
        byFinger = f.Rows();
        fingerMoves = f.controller().currentMove;
    }
    QmTest::BoardFixture f;
    f.Start(QmTest::LevelFromRows(kRows));
    KeyboardCursor& c = Cursor(f);
    Keys{f}({Key::Left});  // shows the cursor
    // To the middle of the top row: playable column 1 is grid column 1 + countLR.
    while (c.cellX > 1 + f.controller().countLR) Keys{f}({Key::Left});
    while (c.cellX < 1 + f.controller().countLR) Keys{f}({Key::Right});
    while (c.cellY < 1) Keys{f}({Key::Up});
    Keys{f}({Key::Space});
    EXPECT_TRUE(c.picked);
    Keys{f}({Key::Down});
    EXPECT_FALSE(c.picked);
    EXPECT_EQ(c.cellY, 0);  // the cursor went with the block
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(f.Rows(), byFinger);
    EXPECT_EQ(f.controller().currentMove, fingerMoves);
    EXPECT_EQ(f.controller().currentMove, 1);
}

TEST(KeyboardCursor, EmptyCellsCannotBePickedAndAClosedGateTakesNoKeys) {
    QmTest::BoardFixture f;
    f.Start(QmTest::LevelFromRows(kRows));
    KeyboardCursor& c = Cursor(f);
    Keys{f}({Key::Left});
    while (c.cellX > 0) Keys{f}({Key::Left});  // the border column is always empty
    Keys{f}({Key::Enter});
    EXPECT_FALSE(c.picked);

    Keys{f}({Key::Right, Key::Enter});
    ASSERT_TRUE(c.picked);
    Keys{f}({Key::Enter});  // a second press lets go
    EXPECT_FALSE(c.picked);

    // While the gate is closed (a dialog, the settle loop) arrows belong to the UI's focus.
    GameController::isInputAll = false;
    const int x = c.cellX;
    Keys{f}({Key::Right});
    EXPECT_EQ(c.cellX, x);
    EXPECT_TRUE(EventSystem::Of(f.host.world()).arrowNavigation);
    GameController::isInputAll = true;
    Keys{f}({Key::Right});
    EXPECT_EQ(c.cellX, x + 1);
    EXPECT_FALSE(EventSystem::Of(f.host.world()).arrowNavigation);
    EXPECT_EQ(f.controller().currentMove, 0);
}
