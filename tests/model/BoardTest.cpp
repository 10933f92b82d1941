// The board model: exchanges, refusals, border columns, matching shapes, cascades, the trace the
// screen animates from, and the value's own promises (equality, hash, mirror).
#include <gtest/gtest.h>

#include <algorithm>

#include "model/Board.h"
#include "tests/support/RuleCases.h"

using namespace Quillmoor::Model;

namespace {

// Rows top-down, border columns included, as Rows() prints them.
Board FromRows(const std::vector<std::string>& rows) {
    // The two border columns are taken off because MakeBoard takes the playable width and adds
    // them itself: five characters a row give a playable width of 3. The first row sets the width,
    // so the list must not be empty and no row may be shorter.
    Board b = MakeBoard(static_cast<int>(rows[0].size()) - 2, static_cast<int>(rows.size()));
    for (int r = 0; r < b.height; ++r)
        for (int x = 0; x < b.width; ++x) {
            const char c = rows[r][x];
            // Text runs top-down while y counts up from the bottom: with three rows, text row 0
            // fills y 2.
            b.At(x, b.height - 1 - r) = c == '.' ? kEmpty : static_cast<std::uint8_t>(c - '0');
        }
    return b;
}

using Rows_ = std::vector<std::string>;

// For rows that leave out the border columns: "34" becomes ".34.", with both borders empty.
Board FromPlayableRows(const std::vector<std::string>& rows) {
    std::vector<std::string> grid;
    for (const auto& row : rows) grid.push_back("." + row + ".");
    return FromRows(grid);
}

class RuleTable : public testing::TestWithParam<QmTest::RuleCase> {};

// The same table runs through the game screen (tests/game/board/MoveRulesTest.cpp).
TEST_P(RuleTable, LeavesTheExpectedStillBoard) {
    const QmTest::RuleCase& c = GetParam();
    Board b = FromPlayableRows(c.start);
    // The start is settled before any move, as the game does on opening a level.
    // ReadyMadeRunVanishesAtStart has no moves and gets its empty board from this call alone.
    Settle(b);
    int counted = 0;
    for (const Move& m : c.moves) counted += ApplyMove(b, m) ? 1 : 0;
    EXPECT_EQ(Rows(b), c.end);
    EXPECT_EQ(counted, c.movesCounted);
    EXPECT_TRUE(IsStill(b));
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleTable, testing::ValuesIn(QmTest::RuleCases()),
                         [](const testing::TestParamInfo<QmTest::RuleCase>& p) { return p.param.name; });

struct ShapeCase {
    const char* name;
    Rows_ board;
    Rows_ settled;
    // Rounds of vanishing, not falls: in FloatingBlocksFallFirst the 4 drops into the gap, yet 0
    // is expected because no line forms.
    int waves;
};

class SettleTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(SettleTest, MatchesLinesOfThreeOrMoreOnly) {
    const ShapeCase& c = GetParam();
    Board b = FromRows(c.board);
    EXPECT_EQ(Settle(b), c.waves);
    EXPECT_EQ(Rows(b), c.settled);
}

// FallIntoSecondRun needs two waves: the three 2s in column 1 vanish, then the 1 above them drops
// to the bottom row between two other 1s and completes the second line.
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
    // The 4 hangs at y 3 over two empty cells. Settling drops it to y 1, between the 3s, where it
    // breaks up their row and no line forms.
    EXPECT_TRUE(HasFloatingBlock(b));
    Settle(b);
    EXPECT_FALSE(HasFloatingBlock(b));
    EXPECT_TRUE(IsStill(b));
}

TEST(RulesTest, RefusedMoveInsideTheGridStillSettles) {
    // The game runs its settle loop after every gesture inside the grid.
    Board b = FromRows({".4...", ".....", ".3..."});
    // Playable column 2 is empty, so there is nothing to move and the move is not counted. The 4
    // in column 0 still drops from y 2 to y 1.
    EXPECT_FALSE(ApplyMove(b, {2, 0, Direction::Up}));
    EXPECT_EQ(Rows(b), (Rows_{".....", ".4...", ".3..."}));
    // A fresh board with the 4 hanging again, so that a settle run by mistake on the next move
    // would show.
    b = FromRows({".4...", ".....", ".35.."});
    EXPECT_FALSE(ApplyMove(b, {-1, 0, Direction::Left}));  // off the grid: nothing at all
    EXPECT_TRUE(HasFloatingBlock(b));
}

TEST(RulesTest, DownIntoEmptyOnlyOnAFloatingBoard) {
    Board b = FromRows({".4...", ".....", ".3..."});
    // Exchange makes the single step and runs no gravity or matching, which is why the hanging
    // board must not be settled first: after a settle no block has an empty cell below it.
    EXPECT_EQ(Exchange(b, {0, 2, Direction::Down}), MoveOutcome::Slid);
    EXPECT_EQ(Rows(b), (Rows_{".....", ".4...", ".3..."}));
}

TEST(RulesTest, WinNeedsBorderColumnsEmptyToo) {
    EXPECT_FALSE(IsClear(FromRows({"....3"})));
    EXPECT_TRUE(IsClear(FromRows({"....."})));
}

TEST(RulesTest, FromLevelUsesPlayableCoordinatesAndRowsShowBorders) {
    // Level x 0 lands in grid column 1, behind the left border, so a playable width of 3 gives a
    // grid width of 5.
    const Board b = FromLevel(3, 2, {{0, 0, Element::Cloud}, {2, 0, Element::Rock}, {1, 1, Element::Water}});
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(Rows(b), (Rows_{"..5..", ".0.6."}));
    EXPECT_EQ(Rows(Mirror(b)), (Rows_{"..5..", ".6.0."}));
    // Moves use playable coordinates, where -1 is the left border and 3 the right one here.
    // Mirroring maps x to width - 1 - x, so -1 becomes 3 - 1 + 1 = 3, and Right turns into Left.
    EXPECT_EQ(MirrorMove(b, {-1, 0, Direction::Right}), (Move{3, 0, Direction::Left}));
}

TEST(RulesTest, NamesReadAnyCaseAndWriteCanonically) {
    EXPECT_EQ(ParseElement("fIRE"), Element::Fire);
    EXPECT_EQ(ParseElement("EMPTY"), Element::Empty);
    EXPECT_EQ(ParseElement("Fier"), std::nullopt);
    EXPECT_EQ(ParseElement(""), std::nullopt);
    // The bound is inclusive, so the value just past the last kind has to survive the trip through
    // its name as well.
    for (int i = 0; i <= kElementKinds; ++i) {
        const auto e = static_cast<Element>(i);
        EXPECT_EQ(ParseElement(ElementName(e)), e);
    }
    // Directions are exact: "Left" is no direction.
    EXPECT_EQ(ParseDirection("Left"), std::nullopt);
    for (Direction d : {Direction::Left, Direction::Right, Direction::Up, Direction::Down}) {
        EXPECT_EQ(ParseDirection(DirectionName(d)), d);
        const Step s = StepOf(d);
        EXPECT_EQ(DirectionOf(s.dx, s.dy), d);
        // Mirroring swaps left and right only; the vertical part of a step stays as it is.
        EXPECT_EQ(StepOf(Mirrored(d)), (Step{-s.dx, s.dy}));
    }
    EXPECT_EQ(StepOf(Direction::None), (Step{0, 0}));
    EXPECT_EQ(DirectionOf(0, 0), Direction::None);
    EXPECT_EQ(DirectionOf(1, 1), Direction::None);
}

TEST(RulesTest, OutcomesOfExchange) {
    Board b = FromRows({".5...", ".3..."});
    // This swaps the 3 and the 5 for the checks that follow, which run on the same board.
    EXPECT_EQ(Exchange(b, {0, 0, Direction::Up}), MoveOutcome::Exchanged);
    EXPECT_EQ(Exchange(b, {0, 1, Direction::Up}), MoveOutcome::Outside);
    EXPECT_EQ(Exchange(b, {-1, 0, Direction::Left}), MoveOutcome::Outside);
    // The target is inside the grid, but the start cell is empty, so the answer is Refused and not
    // Outside.
    EXPECT_EQ(Exchange(b, {1, 0, Direction::Right}), MoveOutcome::Refused);
    EXPECT_EQ(Exchange(b, {0, 0, Direction::None}), MoveOutcome::Refused);
    ExchangeTrace t;
    // Sideways into an empty cell above a block: it lands on that block.
    b = FromRows({".5...", ".33.."});
    EXPECT_EQ(Exchange(b, {0, 1, Direction::Right}, &t), MoveOutcome::Slid);
    EXPECT_FALSE(t.startFalls);
    EXPECT_TRUE(t.landed);
    // The trace counts grid columns while the move counts playable ones: the 5 slides from
    // playable column 0 to 1, which is grid column 2. The landing cell named is the block below
    // it, at y 0, not the cell the 5 now fills.
    EXPECT_EQ(t.landedX, 2);
    EXPECT_EQ(t.landedY, 0);
    // Down into an empty cell: it falls, and lands on nothing yet.
    b = FromRows({".5...", ".....", "....."});
    EXPECT_EQ(Exchange(b, {0, 2, Direction::Down}, &t), MoveOutcome::Slid);
    EXPECT_TRUE(t.startFalls);
    // The trace still holds the landing of the call before, so this also checks that Exchange
    // clears old results.
    EXPECT_FALSE(t.landed);
}

TEST(RulesTest, GravityTraceFollowsThePasses) {
    // From the bottom: Fire, empty, empty, Water, Gold. Two passes move Water and Gold down; each
    // landing marks the block below it.
    Board b = FromRows({".4.", ".5.", "...", "...", ".3."});
    GravityTrace t;
    ASSERT_TRUE(Gravity(b, &t));
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"...", "...", ".4.", ".5.", ".3."}));
    // Each pass lowers both blocks by one row: Water goes from 3 to 2 to 1, and Gold follows from
    // 4 to 3 to 2.
    EXPECT_EQ(t.passes, 2);
    EXPECT_TRUE(t.Fell(1, 1));
    EXPECT_TRUE(t.Fell(1, 2));
    EXPECT_FALSE(t.Fell(1, 0));
    // FromRow is asked with the final row and gives the row the cell came from: Water, now in row
    // 1, started in row 3.
    EXPECT_EQ(t.FromRow(1, 1), 3);
    EXPECT_EQ(t.FromRow(1, 2), 4);
    EXPECT_EQ(t.FromRow(1, 0), 0);
    EXPECT_TRUE(t.LandedOn(1, 0));
    EXPECT_TRUE(t.LandedOn(1, 1));
    EXPECT_FALSE(t.LandedOn(1, 2));
    // The empty cells rose: every row is someone's.
    std::vector<bool> taken(5);
    for (int y = 0; y < 5; ++y) taken[static_cast<std::size_t>(t.FromRow(1, y))] = true;
    // Five different source rows for five cells mean FromRow is a permutation: no row is lost or
    // used twice.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), true), 5);
    EXPECT_FALSE(Gravity(b, &t));
    // The second call finds nothing to drop, and the reused trace must go back to zero passes.
    EXPECT_EQ(t.passes, 0);
}

TEST(RulesTest, SettleTraceRecordsEveryWaveAndFall) {
    Board b = FromRows({".1..", ".2..", ".2..", "121."});
    // A copy settled without a trace, to show that recording changes neither the board nor the
    // wave count.
    Board plain = b;
    SettleTrace t;
    ASSERT_EQ(Settle(b, &t), 2);
    EXPECT_EQ(Settle(plain), 2);
    EXPECT_EQ(b, plain);
    EXPECT_EQ(t.waveCount, 2);
    // The fall at an index comes before the wave of the same index, so two waves have three
    // entries: before the first, between the two, and after the last. Column 1 has no gap at the
    // start, hence no first fall.
    EXPECT_FALSE(t.gravity[0].moved);
    EXPECT_EQ(t.waves[0].count, 3);
    EXPECT_TRUE(t.waves[0].Vanished(1, 1));
    EXPECT_TRUE(t.gravity[1].moved);
    // The 1 from the top of column 1 reaches row 0 once the three 2s are gone, and so makes the
    // second wave.
    EXPECT_TRUE(t.gravity[1].Fell(1, 0));
    EXPECT_EQ(t.waves[1].count, 3);
    EXPECT_FALSE(t.gravity[2].moved);
}

TEST(RulesTest, EqualityHashAndMirror) {
    const Board a = FromRows({".3...", ".35.."});
    Board same = a;
    EXPECT_EQ(a, same);
    EXPECT_EQ(Hash(a), Hash(same));
    same.At(2, 0) = 4;
    EXPECT_NE(a, same);
    EXPECT_NE(Hash(a), Hash(same));
    const Board m = Mirror(a);
    EXPECT_NE(a, m);
    // With the second argument true, a board and its mirror image share one hash, although they
    // are not equal as values.
    EXPECT_EQ(Hash(a, true), Hash(m, true));
    EXPECT_EQ(Mirror(m), a);
    // Size is part of the value.
    EXPECT_NE(MakeBoard(3, 2), MakeBoard(3, 3));
}

}  // namespace

namespace {

// The solver's step settles only the moved columns; on still boards it must come out as the
// whole settle does.
TEST(RulesTest, SettleAfterAMoveEqualsTheWholeSettle) {
    // A fixed seed gives the same boards on every run, so the board number in a failure message is
    // enough to find the case again.
    std::uint64_t state = 20261225;
    auto next = [&state](int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper bits are used because the low bits of a generator of this kind repeat after
        // short periods.
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    };
    // A small scale still leaves at least 200 boards; a scale of 1 gives 20000.
    const int boards = std::max(200, static_cast<int>(20000 * QM_TEST_SCALE));
    for (int i = 0; i < boards; ++i) {
        Board b = MakeBoard(1 + next(7), 1 + next(7));
        // Two to four kinds only, so that lines and cascades come up often.
        const int kinds = 2 + next(3);
        for (int x = 1; x + 1 < b.width; ++x)
            for (int y = 0; y < b.height; ++y)
                if (next(10) < 7) b.At(x, y) = static_cast<std::uint8_t>(next(kinds));
        // SettleAfter looks only at the columns of the move, so the board must be still
        // beforehand; blocks hanging elsewhere would be missed.
        Settle(b);
        for (int m = 0; m < 4; ++m) {
            // The start column runs from -1 to the playable width, so both border columns are
            // tried: a width of 3 gives -1 to 3.
            const Move move{next(b.PlayableWidth() + 2) - 1, next(b.height), static_cast<Direction>(next(4))};
            Board whole = b;
            if (!Accepted(Exchange(whole, move))) continue;
            Board part = whole;
            ASSERT_EQ(SettleAfter(part, move), Settle(whole)) << "board " << i;
            ASSERT_EQ(Rows(part), Rows(whole)) << "board " << i;
            // The next move starts from the settled result, which keeps the board still for each
            // of the four tries.
            b = whole;
        }
    }
}

}  // namespace
