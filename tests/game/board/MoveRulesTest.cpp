// The move rules and the settle loop, played through the blocks' pointer events on a real game
// screen: one table of boards, moves and the still boards they leave.
#include <gtest/gtest.h>

#include <algorithm>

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
