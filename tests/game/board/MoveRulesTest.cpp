// The move rules and the settle loop, played through the blocks' pointer events on a real game
// screen: one table of boards, moves and the still boards they leave.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Camera.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/RuleCases.h"

using QmTest::BoardFixture;
using QmTest::LevelFromRows;
using Rows = std::vector<std::string>;

namespace {

// The same table runs on the board model alone (tests/model/BoardTest.cpp).
class MoveRules : public ::testing::TestWithParam<QmTest::RuleCase> {};

TEST_P(MoveRules, LeavesTheExpectedStillBoard) {
    const QmTest::RuleCase& c = GetParam();
    BoardFixture f;
    // A reference solution longer than any case, so that no case ends in a loss.
    f.Start(LevelFromRows(c.start, std::vector<QmTest::Move>(8, QmTest::Move{0, 0, QmTest::D::None})));
    for (const auto& m : c.moves) {
        ASSERT_TRUE(f.Swipe(m.x, m.y, Quillmoor::Model::DirectionName(m.dir))) << f.err.str();
        ASSERT_TRUE(f.Still()) << f.err.str();
    }
    EXPECT_EQ(f.Rows(), c.end);
    EXPECT_EQ(f.controller().currentMove, c.movesCounted);
    // A cleared board is a win, which keeps input off; any other still board gives it back.
    const bool cleared = std::all_of(
        c.end.begin(), c.end.end(), [](const std::string& r) { return r.find_first_not_of('.') == std::string::npos; });
    EXPECT_EQ(GameController::isInputAll, !cleared);
}

INSTANTIATE_TEST_SUITE_P(Board, MoveRules, ::testing::ValuesIn(QmTest::RuleCases()),
                         [](const ::testing::TestParamInfo<QmTest::RuleCase>& p) { return std::string(p.param.name); });

}  // namespace

// A press that came while input was off (a settle running) and a release after input is back do
// nothing: the release must not replay the direction of the block's earlier drag.
TEST(MoveRulesPointer, AReleaseWhosePressWasRefusedMovesNothing) {
    BoardFixture f;
    f.Start(LevelFromRows({"01", "10", "10"}, std::vector<QmTest::Move>(8, QmTest::Move{0, 0, QmTest::D::None})));
    GameController& gc = f.controller();
    // A drag that is taken leaves its direction on the block it moved.
    ASSERT_TRUE(f.Swipe(0, 1, "right"));
    ASSERT_TRUE(f.Still());
    const int moves = gc.currentMove;
    ASSERT_EQ(moves, 1);
    // The dragged block now stands at (1, 1); its direction again would slide it into the border.
    Block* block = gc.arrayObjects.at(gc.countLR + 1, 1);
    ASSERT_NE(block, nullptr);
    Engine::Camera* cam = Engine::Camera::main();
    const Engine::Vec2 at = cam->WorldToScreenPoint(block->transform().position());
    GameController::isInputAll = false;  // as during a settle
    f.host.PointerDown(at);
    f.host.StepFrame();
    GameController::isInputAll = true;
    f.host.PointerUp(at);
    f.host.StepFrame();
    ASSERT_TRUE(f.Still());
    EXPECT_EQ(gc.currentMove, moves) << "the release replayed an earlier drag";
}
