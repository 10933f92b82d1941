// Grid build and layout, draw orders, the block pool, swipe directions, the settle loop's timing
// and its guard against a second loop.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/board/PoolBlocks.h"
#include "tests/support/BoardFixture.h"

using QmTest::BoardFixture;
using QmTest::LevelFromRows;
using Quillmoor::Pool::PoolBlocks;
using Rows = std::vector<std::string>;

namespace {

// Rows are listed from the top of the board down, so the last string is y = 0. In EmptyRows(5, 4),
// [3][0] is level cell (0, 0), which the controller holds at column 1 because of the left border.
Rows EmptyRows(int w, int h) {
    return Rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
}

struct LayoutCase {
    int w, h;
    float scale, x;
};

TEST(BoardLayout, FitsTheBoardToTheScreenAsTheWorkedExamplesSay) {
    for (const LayoutCase c : {LayoutCase{5, 6, 0.39048f, -2.2902f}, LayoutCase{4, 9, 0.35095f, -1.7153f},
                               LayoutCase{1, 1, 0.91113f, -1.78125f}}) {
        BoardFixture f;
        Rows rows = EmptyRows(c.w, c.h);
        rows.back()[0] = '3';
        f.Start(LevelFromRows(rows));
        const auto* grid = f.controller().gridObjects;
        EXPECT_NEAR(grid->localScale.x, c.scale, 1e-4) << c.w << "x" << c.h;
        // The offset centres the grid with its borders: half of w + 1 pitches, scaled and negated.
        // For 5 x 6 that is 3 * 1.955 * 0.39048 = 2.2902, and for 4 x 9 it is 2.5 * 1.955 *
        // 0.35095 = 1.7153.
        EXPECT_NEAR(grid->localPosition.x, c.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(grid->localPosition.y, -2.7f);
    }
}

TEST(BoardLayout, BuildsBorderColumnsPlacesElementsAndOrdersTheDrawing) {
    BoardFixture f;
    Rows rows = EmptyRows(5, 4);
    rows[3][0] = '3';
    rows[3][4] = '5';
    f.Start(LevelFromRows(rows));
    GameController& gc = f.controller();
    // Five level columns plus one border column on each side.
    ASSERT_EQ(gc.arrayObjects.width(), 7);
    ASSERT_EQ(gc.arrayObjects.height(), 4);
    EXPECT_EQ(gc.arrayObjects.at(1, 0)->type, Block::EBlockType::Fire);
    EXPECT_EQ(gc.arrayObjects.at(5, 0)->type, Block::EBlockType::Water);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(gc.arrayObjects.at(0, y)->type, Block::EBlockType::Empty);
        EXPECT_EQ(gc.arrayObjects.at(6, y)->type, Block::EBlockType::Empty);
    }
    // 7 * 4 cells take the orders 0 to 27, so the finger at 28 draws above every block.
    EXPECT_EQ(gc.maxSorting, 28);
    ASSERT_TRUE(gc.finger);
    EXPECT_EQ(gc.finger->GetComponent<Engine::SpriteRenderer>()->sortingOrder, 28);
    gc.VerticalSorting();
    // Vertical order counts up each column, y + x * height: 3 + 2 * 4 = 11.
    EXPECT_EQ(gc.arrayObjects.at(2, 3)->sr->sortingOrder, 11);
    gc.HorizontalSorting();
    // Horizontal order counts along each row, x + y * width: 2 + 3 * 7 = 23.
    EXPECT_EQ(gc.arrayObjects.at(2, 3)->sr->sortingOrder, 23);
    EXPECT_NEAR(gc.arrayObjects.at(2, 3)->transform().localPosition.x, 2 * 1.955f, 1e-5);
}

TEST(BlockPool, GrowsByOneNamedBlockAndNeverQueuesABlockTwice) {
    BoardFixture f;
    auto& go = Engine::GameObject::Create("pool2");
    // Instance must be empty before the component is added, since a pool that finds another one
    // registered removes itself.
    PoolBlocks::Instance.Reset();  // a pool of our own, with Count 0
    auto& pool = go.AddComponent<PoolBlocks>();
    ASSERT_EQ(PoolBlocks::Instance.Get(), &pool);
    Block* a = pool.GetBlock();
    Block* b = pool.GetBlock();
    EXPECT_EQ(a->gameObject().name(), "Block1");
    EXPECT_EQ(b->gameObject().name(), "Block2");
    EXPECT_EQ(pool.poolBlocks.Count, 2);
    pool.ReturnObject(a);
    // A second return of the same block and a null return must both leave the queue as it is; a
    // block queued twice could be handed to two cells.
    pool.ReturnObject(a);
    pool.ReturnObject(nullptr);
    EXPECT_EQ(pool.FreeCount(), 1u);
    pool.ReturnAllActiveObjects();
    // b came back after a, which was already free; a was not queued again.
    ASSERT_EQ(pool.FreeCount(), 2u);
    EXPECT_EQ(pool.freeBlocks()[0].Get(), a);
    EXPECT_EQ(pool.freeBlocks()[1].Get(), b);
    EXPECT_FALSE(b->gameObject().activeSelf());
}

TEST(BlockPool, ReturnsInReverseOrderBehindTheFreeOnesAndASecondPoolRemovesItself) {
    BoardFixture f;
    f.Start(LevelFromRows({"3"}));
    PoolBlocks& pool = *PoolBlocks::Instance;
    const std::size_t freeBefore = pool.FreeCount();
    // A 1 x 1 level makes a 3 x 1 grid with its borders, and the cell at x = 2 is the last to
    // receive a block.
    Engine::Ref<Block> last(f.controller().arrayObjects.at(2, 0));
    f.controller().ReturnBlocks();
    ASSERT_EQ(pool.FreeCount(), freeBefore + 3);
    EXPECT_EQ(pool.freeBlocks()[freeBefore].Get(), last.Get()) << "the newest handed out comes back first";
    auto& second = Engine::GameObject::Create("another pool");
    // The Ref turns false once its object is destroyed, so the test can ask about the second pool
    // without touching a dead object.
    Engine::Ref<Engine::GameObject> secondRef(&second);
    second.AddComponent<PoolBlocks>();
    f.host.StepFrame();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(PoolBlocks::Instance.Get(), &pool);
}

TEST(BlockSwipe, DirectionFollowsTheLargerComponent) {
    struct Case {
        Engine::Vec2 d;
        std::pair<int, int> dir;
    };
    // A tie such as (30, 30) goes to the vertical axis. A drag of 0.019 is too short to count,
    // while 0.03 already gives a direction.
    for (const Case& c : {Case{{30, -30.5f}, {0, -1}}, Case{{30, 30}, {0, 1}}, Case{{0.01f, 0.019f}, {0, 0}},
                          Case{{0.03f, 0}, {1, 0}}, Case{{-5, 1}, {-1, 0}}, Case{{0, 0}, {0, 0}}})
        EXPECT_EQ(Block::DirectionOf(c.d), c.dir) << c.d.x << "," << c.d.y;
}

TEST(Gravity, ColumnSettlesWithTheFlagsTheRulesSet) {
    BoardFixture f;
    f.Start(LevelFromRows({"4", "5", ".", ".", "3"}), 7, false);
    GameController& gc = f.controller();
    // The loop from the start is stopped so that the test makes each Calculate call itself and
    // sees the flags before an animation can change them.
    gc.StopSettleLoop();
    EXPECT_TRUE(gc.Calculate());
    auto at = [&](int y) { return gc.arrayObjects.at(1, y); };
    EXPECT_EQ(at(0)->type, Block::EBlockType::Fire);
    EXPECT_EQ(at(1)->type, Block::EBlockType::Water);
    EXPECT_EQ(at(2)->type, Block::EBlockType::Gold);
    EXPECT_EQ(at(3)->type, Block::EBlockType::Empty);
    // Water drops from y = 3 to 1 and Gold from 4 to 2. Fire stays at 0 and still gets isRebel
    // below.
    EXPECT_TRUE(at(1)->isFall);
    EXPECT_TRUE(at(2)->isFall);
    EXPECT_TRUE(at(0)->isRebel);
    EXPECT_TRUE(at(1)->isRebel);
    EXPECT_FALSE(gc.Calculate()) << "a still column has nothing left to fall";
    // Cell 4 is empty and cell 2 is the top of the stack; Water in cell 1 has a block both below
    // and above it.
    EXPECT_FALSE(gc.isAngry(1, 4));
    EXPECT_FALSE(gc.isAngry(1, 2));
    EXPECT_TRUE(gc.isAngry(1, 1));
}

// Frames from a swipe's release until input comes back, on the 40 fps clock.
double SecondsUntilInput(BoardFixture& f) {
    // The ten-second limit on the virtual clock turns a loop that never ends into a wrong time
    // instead of a hanging test.
    const double released = f.host.time();
    while (!GameController::isInputAll && f.host.time() < released + 10) f.host.StepFrame();
    return f.host.time() - released;
}

TEST(SettleTiming, InputReturnsOnTheTimeline) {
    {
        BoardFixture f;  // an exchange without a line: the move, then the 0.2 s wait
        f.Start(LevelFromRows({"34"}));
        ASSERT_TRUE(f.Swipe(0, 0, "right"));
        EXPECT_NEAR(SecondsUntilInput(f), 0.2, 1e-9);
    }
    {
        BoardFixture f;  // a move sideways and a one-cell fall: 0.2 s, then a run with the fall's d + 0.4 s
        f.Start(LevelFromRows({"3.", "4."}));
        ASSERT_TRUE(f.Swipe(0, 1, "right"));
        // 0.09775 + 0.4 = 0.49775 s ends on the 20th frame of 0.025 s, at 0.5 s; the first wait of
        // 0.2 s makes it 0.7.
        EXPECT_NEAR(SecondsUntilInput(f), 0.7, 1e-9) << "one cell falls in 0.09775 s; frames round the bounce up";
    }
}

TEST(SettleLoop, AGestureWhileALoopRunsStartsNoSecondLoop) {
    BoardFixture f;
    f.Start(LevelFromRows({"34.", "434"}));
    GameController& gc = f.controller();
    ASSERT_TRUE(f.Swipe(0, 1, "right"));  // the loop now waits for its 0.2 s
    ASSERT_TRUE(gc.isSettling());
    const int runs = gc.settleRuns();
    GameController::isInputAll = true;  // as the pause dialog's continue does
    // Swipe reports that the pointer events were played, not that the move was taken, so it is
    // true here although the controller refuses the gesture.
    ASSERT_TRUE(f.Swipe(0, 0, "right"));
    EXPECT_EQ(gc.currentMove, 1) << "the second gesture is refused";
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(gc.settleRuns(), runs) << "no run was added beside the first";
    EXPECT_EQ(f.Rows(), (Rows{".43..", ".434."}));
}

TEST(SettleLoop, StoppingAWaitingLoopAbandonsItAndAFreshRunStartsFromTheTop) {
    BoardFixture f;
    f.Start(LevelFromRows({"3", "."}), 7, false);
    GameController& gc = f.controller();
    ASSERT_TRUE(gc.isSettling());
    gc.StopSettleLoop();
    // One second is well past the 0.2 s wait, so a run that was still alive would have dropped the
    // block by now.
    f.host.StepSeconds(1);
    EXPECT_EQ(f.Rows(), (Rows{".3.", "..."})) << "nothing more happens to the abandoned run";
    // Input comes back at the end of a run, which the abandoned one never reaches.
    EXPECT_FALSE(GameController::isInputAll);
    gc.StartSettleLoop();
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(f.Rows(), (Rows{"...", ".3."}));
    EXPECT_TRUE(GameController::isInputAll);
}

}  // namespace
