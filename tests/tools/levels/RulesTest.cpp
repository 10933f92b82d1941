// The level tools' rules model: exchanges, refusals, border columns, matching shapes, cascades.
#include <gtest/gtest.h>

#include "tools/levels/Rules.h"

using namespace Quillmoor::Levels;

namespace {

// Rows top-down, border columns included, as Rows() prints them.
Board FromRows(const std::vector<std::string>& rows) {
    // The strings include both border columns while MakeBoard takes the playable width and adds
    // them itself, hence the - 2. All rows must be as long as the first.
    Board b = MakeBoard(static_cast<int>(rows[0].size()) - 2, static_cast<int>(rows.size()));
    for (int r = 0; r < b.height; ++r)
        for (int x = 0; x < b.width; ++x) {
            const char c = rows[r][x];
            // The first string is the top row but y counts up from the bottom, so r = 0 lands on
            // height - 1. A digit is the element's number: 0 is Cloud, 5 Water, 6 Rock.
            b.At(x, b.height - 1 - r) = c == '.' ? kEmpty : static_cast<std::uint8_t>(c - '0');
        }
    return b;
}

using Rows_ = std::vector<std::string>;

// The move is in playable coordinates, where x = 0 is the second character of a row and y = 0 the
// last string. The accepted flag is what ApplyMove returns, and after is the board once settled,
// which can differ from before even for a refused move.
struct MoveCase {
    const char* name;
    Rows_ before;
    Move move;
    bool accepted;
    Rows_ after;
};

class ApplyMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(ApplyMoveTest, PlaysTheMoveToAStillBoard) {
    const MoveCase& c = GetParam();
    Board b = FromRows(c.before);
    EXPECT_EQ(ApplyMove(b, c.move), c.accepted);
    EXPECT_EQ(Rows(b), c.after);
}

// In CascadeClearsBoth the 2 at (2, 1) goes up and completes 2 2 2 in row 2. The 1 on top of the
// first column then drops onto the two 1s below and clears with them. SidewaysIntoEmptyThenFalls
// makes its run with a block in the border column, so those cells match like any other.
INSTANTIATE_TEST_SUITE_P(
    Rules, ApplyMoveTest,
    testing::Values(
        MoveCase{"ExchangeSideways", {".3.5.", ".533."}, {0, 0, Direction::Right}, true, {".3.5.", ".353."}},
        MoveCase{"ExchangeUpOntoBlock", {".5...", ".35.."}, {0, 0, Direction::Up}, true, {".3...", ".55.."}},
        MoveCase{"ExchangeDownOntoBlock", {".5...", ".35.."}, {0, 1, Direction::Down}, true, {".3...", ".55.."}},
        MoveCase{"EqualBlocksExchangeCounts", {".33.."}, {0, 0, Direction::Right}, true, {".33.."}},
        MoveCase{"UpIntoEmptyRefused", {".....", ".3..."}, {0, 0, Direction::Up}, false, {".....", ".3..."}},
        MoveCase{"EmptyStartRefused", {".3..."}, {1, 0, Direction::Left}, false, {".3..."}},
        MoveCase{"SidewaysIntoEmptyThenFalls", {"...3.", "33.5."}, {2, 1, Direction::Left}, true, {".....", "...5."}},
        MoveCase{"IntoLeftBorderColumn", {".3...", ".5..."}, {0, 1, Direction::Left}, true, {".....", "35..."}},
        MoveCase{"OutOfRightBorderColumn", {"....3", "...33"}, {3, 1, Direction::Left}, true, {"...3.", "...33"}},
        MoveCase{"OffTheGridIgnored", {"3....", "5...."}, {-1, 1, Direction::Left}, false, {"3....", "5...."}},
        MoveCase{"OffTheTopIgnored", {"3....", "5...."}, {-1, 1, Direction::Up}, false, {"3....", "5...."}},
        MoveCase{"LeavesGapAboveToFall",
                 {".4...", ".3...", ".52.."},
                 {0, 1, Direction::Right},
                 true,
                 {".....", ".43..", ".52.."}},
        MoveCase{"CascadeClearsBoth",
                 {".1...", ".225.", ".132.", ".134."},
                 {2, 1, Direction::Up},
                 true,
                 {".....", ".....", "..35.", "..34."}}),
    [](const testing::TestParamInfo<MoveCase>& p) { return p.param.name; });

// A board handed straight to Settle, with no move. The waves field counts rounds of clearing; a
// fall that completes no run adds none, so FloatingBlocksFallFirst expects 0.
struct ShapeCase {
    const char* name;
    Rows_ board;
    Rows_ settled;
    int waves;
};

class SettleTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(SettleTest, MatchesLinesOfThreeOrMoreOnly) {
    const ShapeCase& c = GetParam();
    Board b = FromRows(c.board);
    EXPECT_EQ(Settle(b), c.waves);
    EXPECT_EQ(Rows(b), c.settled);
}

// FallIntoSecondRun takes two waves: the three stacked 2s clear, then the 1 above them lands
// between the two 1s of the bottom row. In the L, T and plus shapes the crossing lines share a
// block and must go in the same wave; clearing one line first would break the other.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettleTest,
    testing::Values(
        ShapeCase{"RunOfFive", {"1......", "3333355"}, {".......", "1....55"}, 1},
        ShapeCase{"LShapeTogether", {"3....", "3....", "333.."}, {".....", ".....", "....."}, 1},
        ShapeCase{"TShapeTogether", {".3...", ".3...", "3335."}, {".....", ".....", "...5."}, 1},
        ShapeCase{"PlusTogether", {".3.", "333", "535"}, {"...", "...", "5.5"}, 1},
        ShapeCase{"SquareStays", {"33...", "33..."}, {"33...", "33..."}, 0},
        ShapeCase{"FloatingBlocksFallFirst", {".4..", "....", "3.33", "5455"}, {"....", "....", "3433", "5455"}, 0},
        ShapeCase{"ReadyMadeRunAtStart", {"2...", "2...", "2...", "5..."}, {"....", "....", "....", "5..."}, 1},
        ShapeCase{"FallIntoSecondRun", {".1..", ".2..", ".2..", "121."}, {"....", "....", "....", "...."}, 2}),
    [](const testing::TestParamInfo<ShapeCase>& p) { return p.param.name; });

TEST(RulesTest, FloatingFixtureFallsToRowZero) {
    Board b = FromRows({".4..", "....", "3.33", "5455"});
    EXPECT_TRUE(HasFloatingBlock(b));
    Settle(b);
    EXPECT_FALSE(HasFloatingBlock(b));
    EXPECT_TRUE(IsStill(b));
}

TEST(RulesTest, RefusedMoveInsideTheGridStillSettles) {
    // The game runs its settle loop after every gesture inside the grid.
    Board b = FromRows({".4...", ".....", ".3..."});
    // The start cell (2, 0) is empty, so the exchange is refused, yet the floating 4 still drops
    // one row.
    EXPECT_FALSE(ApplyMove(b, {2, 0, Direction::Up}));
    EXPECT_EQ(Rows(b), (Rows_{".....", ".4...", ".3..."}));
    b = FromRows({".4...", ".....", ".35.."});
    EXPECT_FALSE(ApplyMove(b, {-1, 0, Direction::Left}));  // off the grid: nothing at all
    EXPECT_TRUE(HasFloatingBlock(b));
}

TEST(RulesTest, DownIntoEmptyOnlyOnAFloatingBoard) {
    Board b = FromRows({".4...", ".....", ".3..."});
    // Exchange alone does not settle. On a settled board no block has an empty cell beneath it, so
    // this downward move can only arise while something floats.
    EXPECT_TRUE(Exchange(b, {0, 2, Direction::Down}));
    EXPECT_EQ(Rows(b), (Rows_{".....", ".4...", ".3..."}));
}

TEST(RulesTest, WinNeedsBorderColumnsEmptyToo) {
    // The lone block stands in the right border column; a check of the playable cells alone would
    // call this board won.
    EXPECT_FALSE(IsClear(FromRows({"....3"})));
    EXPECT_TRUE(IsClear(FromRows({"....."})));
}

TEST(RulesTest, FromLevelUsesPlayableCoordinatesAndRowsShowBorders) {
    const Board b = FromLevel(3, 2, {{0, 0, Element::Cloud}, {2, 0, Element::Rock}, {1, 1, Element::Water}});
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(Rows(b), (Rows_{"..5..", ".0.6."}));
    EXPECT_EQ(Rows(Mirror(b)), (Rows_{"..5..", ".6.0."}));
    // Mirroring maps x to the playable width - 1 - x, here 3 - 1 + 1 = 3, so the left border
    // column becomes the right one and the direction flips with it.
    EXPECT_EQ(MirrorMove(b, {-1, 0, Direction::Right}), (Move{3, 0, Direction::Left}));
}

TEST(RulesTest, ElementNamesAnyCase) {
    Element e;
    ASSERT_TRUE(ParseElement("fIRE", e));
    EXPECT_EQ(e, Element::Fire);
    // "EMPTY" is accepted as an element name too, so a successful parse does not prove that there
    // is a block.
    EXPECT_TRUE(ParseElement("EMPTY", e));
    EXPECT_FALSE(ParseElement("Fier", e));
    Direction d;
    // Unlike elements, directions are matched by exact case.
    EXPECT_FALSE(ParseDirection("Left", d));
    EXPECT_TRUE(ParseDirection("down", d));
}

}  // namespace
