// The move rules and the settle loop, played through the blocks' pointer events on a real game
// screen: one table of boards, moves and the still boards they leave.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/BoardFixture.h"

using QmTest::BoardFixture;
using QmTest::LevelFromRows;
using Rows = std::vector<std::string>;

namespace {

struct RuleCase {
    const char* name;
    Rows start;  // playable cells, top row first
    std::vector<QmTest::Move> moves;
    Rows end;  // whole grid with border columns, top row first
    int moves_counted;
};

// Element digits: 0 Cloud, 1 Crystal, 2 Earth, 3 Fire, 4 Gold, 5 Water, 6 Rock.
const RuleCase kCases[] = {
    {"ExchangeTwoBlocks", {"34"}, {{0, 0, "right"}}, {".43."}, 1},
    {"ExchangeOfEqualElementsCountsAsAMove", {"33"}, {{0, 0, "right"}}, {".33."}, 1},
    {"ExchangeDownward", {"3", "4"}, {{0, 1, "down"}}, {".4.", ".3."}, 1},
    {"SidewaysIntoEmptyThenFalls", {"3.", "4."}, {{0, 1, "right"}}, {"....", ".43."}, 1},
    {"MoveIntoLeftBorderColumn", {"3"}, {{0, 0, "left"}}, {"3.."}, 1},
    {"MoveIntoRightBorderColumnAndFall", {"4", "3"}, {{0, 1, "right"}}, {"...", ".34"}, 1},
    {"LeftOutOfTheGridDoesNothing", {"3"}, {{0, 0, "left"}, {-1, 0, "left"}}, {"3.."}, 1},
    {"UpIntoEmptyIsRefused", {".", "3"}, {{0, 0, "up"}}, {"...", ".3."}, 0},
    {"UpFromTopRowDoesNothing", {"3"}, {{0, 0, "up"}}, {".3."}, 0},
    {"EmptyStartIsRefused", {"3."}, {{1, 0, "left"}}, {".3.."}, 0},
    {"RunOfThreeVanishesAndTheRestFalls", {"3..", "433"}, {{0, 1, "down"}}, {".....", ".4..."}, 1},
    {"RunOfFiveVanishesWhole", {"33533", "11311"}, {{2, 1, "down"}}, {".......", ".11511."}, 1},
    {"TwoByTwoSquareStays", {"33.", "334"}, {{2, 0, "right"}}, {".33..", ".33.4"}, 1},
    {"LShapeVanishesTogether", {".3..", ".3..", "3433"}, {{0, 0, "right"}}, {"......", "......", ".4...."}, 1},
    // The T vanishes, the Gold above it falls into a line of three, then the Waters drop.
    {"TShapeThenCascade", {".3.", "343", "535", "434"}, {{1, 3, "down"}}, {".....", ".....", ".....", ".5.5."}, 1},
    {"ReadyMadeRunVanishesAtStart", {"333"}, {}, {"....."}, 0},
    {"FloatingBlockFallsAtStart", {"3", "."}, {}, {"...", ".3."}, 0},
};

class MoveRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(MoveRules, LeavesTheExpectedStillBoard) {
    const RuleCase& c = GetParam();
    BoardFixture f;
    f.Start(LevelFromRows(c.start));
    for (const auto& m : c.moves) {
        ASSERT_TRUE(f.Swipe(m.x, m.y, m.direction)) << f.err.str();
        ASSERT_TRUE(f.Still()) << f.err.str();
    }
    EXPECT_EQ(f.Rows(), c.end);
    EXPECT_EQ(f.controller().currentMove, c.moves_counted);
    // A cleared board is a win, which keeps input off; any other still board gives it back.
    const bool cleared = std::all_of(
        c.end.begin(), c.end.end(), [](const std::string& r) { return r.find_first_not_of('.') == std::string::npos; });
    EXPECT_EQ(GameController::isInputAll, !cleared);
}

INSTANTIATE_TEST_SUITE_P(Board, MoveRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RuleCase>& p) { return std::string(p.param.name); });

}  // namespace
