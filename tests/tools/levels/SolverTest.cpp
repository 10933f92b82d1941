// The solver against a plain exhaustive count with no pruning, table or symmetry, and on
// small fixtures whose answers are known by hand.
#include <gtest/gtest.h>

#include <random>

#include "tools/levels/Solver.h"

using namespace Quillmoor::Levels;

namespace {

// Sequences of exactly `depth` distinct exchanges that leave the board clear at their end.
std::uint64_t BruteCount(const Board& b, int depth) {
    // The clear check comes before the depth check, so a board cleared by the last exchange counts
    // as one sequence, while one cleared with exchanges left counts as none. A one-move solution
    // thus adds nothing to the count for depth 2.
    if (IsClear(b)) return depth == 0 ? 1 : 0;
    if (depth == 0) return 0;
    std::uint64_t n = 0;
    for (const Move& m : CandidateMoves(b)) {
        Board c = b;
        // Each candidate works on its own copy, so its siblings start from the same board.
        // Settling costs no depth: only exchanges are counted.
        Exchange(c, m);
        Settle(c);
        n += BruteCount(c, depth - 1);
    }
    return n;
}

// Draws boards until one is still. BruteCount never settles the board it is handed while Solve
// does, so a board that was not still could make the two disagree from the start.
Board RandomStill(std::mt19937_64& rng, int width, int height, int kinds) {
    for (;;) {
        Board b = MakeBoard(width, height);
        const int blocks = 3 * kinds;
        std::vector<std::uint8_t> bag;
        for (int k = 0; k < kinds; ++k)
            for (int i = 0; i < 3; ++i) bag.push_back(static_cast<std::uint8_t>(k));
        // Half the boards get a fourth block of one kind, so kinds of three and of four both occur
        // but never a kind too small to vanish.
        if (rng() % 2) bag.push_back(static_cast<std::uint8_t>(rng() % kinds));
        std::shuffle(bag.begin(), bag.end(), rng);
        std::vector<int> h(width, 0);
        bool ok = true;
        for (std::size_t i = 0; i < bag.size() && ok; ++i) {
            // A full column passes the block to the next one, wrapping at the right edge. Two
            // kinds give at most 7 blocks for at least 9 cells, so a place is found.
            int x = static_cast<int>(rng() % width), tries = 0;
            while (h[x] >= height && tries++ < 20) x = (x + 1) % width;
            if (h[x] >= height)
                ok = false;
            else
                b.At(x + 1, h[x]++) = bag[i];
        }
        (void)blocks;
        if (ok && IsStill(b)) return b;
    }
}

TEST(SolverTest, AgreesWithPlainExhaustiveCountOnRandomBoards) {
    // A small scale still leaves 20 boards: 0.01 would give 3.
    const int boards = std::max(20, static_cast<int>(300 * QM_TEST_SCALE));
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < boards; ++i) {
        const Board b = RandomStill(rng, 3 + static_cast<int>(rng() % 2), 3, 2);
        const SolveResult s = Solve(b, 3);
        int brute = -1;
        std::uint64_t count = 0;
        // The first depth with a non-zero count is the minimum. If none of the three has one,
        // brute stays -1, which is also Solve's answer for no solution.
        for (int d = 1; d <= 3 && brute < 0; ++d)
            if ((count = BruteCount(b, d)) > 0) brute = d;
        ASSERT_EQ(s.minMoves, brute) << "board " << i;
        if (brute > 0) {
            EXPECT_EQ(s.solutionsAtMin, count) << "board " << i;
            Board replay = b;
            for (const Move& m : s.solution) ASSERT_TRUE(ApplyMove(replay, m));
            EXPECT_TRUE(IsClear(replay)) << "board " << i;
            EXPECT_EQ(static_cast<int>(s.solution.size()), brute);
        }
    }
}

TEST(SolverTest, OneExchangeClearsBothRows) {
    // F W F over W F W: the middle exchange lines up both rows at once.
    const Board b = FromLevel(3, 2,
                              {{0, 0, Element::Fire},
                               {1, 0, Element::Water},
                               {2, 0, Element::Fire},
                               {0, 1, Element::Water},
                               {1, 1, Element::Fire},
                               {2, 1, Element::Water}});
    const SolveResult s = Solve(b, 4);
    EXPECT_EQ(s.minMoves, 1);
    EXPECT_EQ(s.solutionsAtMin, 1u);
    ASSERT_EQ(s.solution.size(), 1u);
    // Fire at (1,1) trades places with Water at (1,0), leaving row 0 all Fire and row 1 all Water.
    EXPECT_EQ(s.solution[0], (Move{1, 1, Direction::Down}));
}

TEST(SolverTest, IndependentMovesCountInEitherOrder) {
    // Two separate groups, each one exchange from vanishing: two orders, two sequences.
    std::vector<Placed> blocks;
    const Element a[2][3] = {{Element::Fire, Element::Water, Element::Fire},
                             {Element::Water, Element::Fire, Element::Water}};
    const Element g[2][3] = {{Element::Gold, Element::Crystal, Element::Gold},
                             {Element::Crystal, Element::Gold, Element::Crystal}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            blocks.push_back({x, y, a[y][x]});
            // The shift by 4 leaves column 3 empty, and the groups share no kind, so neither can
            // help or disturb the other.
            blocks.push_back({x + 4, y, g[y][x]});
        }
    const Board b = FromLevel(7, 2, blocks);
    const SolveResult s = Solve(b, 3);
    EXPECT_EQ(s.minMoves, 2);
    EXPECT_EQ(s.solutionsAtMin, 2u);
    EXPECT_EQ(BruteCount(b, 2), 2u);
}

TEST(SolverTest, KindWithTwoBlocksIsDead) {
    const Board b = FromLevel(3, 1, {{0, 0, Element::Fire}, {2, 0, Element::Fire}});
    EXPECT_EQ(LowerBound(b), -1);
    const SolveResult s = Solve(b, 6);
    EXPECT_EQ(s.minMoves, -1);
    // The bound alone settles it, before any board is searched.
    EXPECT_EQ(s.states, 0u);
}

TEST(SolverTest, LowerBoundCountsColumnsToTravel) {
    // Three Fire blocks in columns 0, 3 and 6 need at least four column steps.
    const Board b = FromLevel(7, 1, {{0, 0, Element::Fire}, {3, 0, Element::Fire}, {6, 0, Element::Fire}});
    // Meeting in columns 2, 3 and 4 costs two steps from each side and none for the middle block.
    EXPECT_EQ(LowerBound(b), 4);
    EXPECT_EQ(Solve(b, 6).minMoves, 4);
}

TEST(SolverTest, StartBoardIsSettledFirst) {
    // A ready-made run vanishes before the first move, as in the game.
    const Board b = FromLevel(3, 1, {{0, 0, Element::Rock}, {1, 0, Element::Rock}, {2, 0, Element::Rock}});
    const SolveResult s = Solve(b, 3);
    // Zero means already solved, unlike -1.
    EXPECT_EQ(s.minMoves, 0);
}

TEST(SolverTest, RefusesDepthsBeyondTheTable) {
    const Board b = FromLevel(7, 1, {{0, 0, Element::Fire}, {3, 0, Element::Fire}, {6, 0, Element::Fire}});
    // Four moves solve this board, so only the requested depth can be the reason for refusal.
    const SolveResult s = Solve(b, kMaxSearchMoves + 1);
    EXPECT_TRUE(s.aborted);
    EXPECT_NE(s.error.find("cannot be searched"), std::string::npos);
}

TEST(SolverTest, StopsAtTheStateLimit) {
    const Board b = FromLevel(7, 1, {{0, 0, Element::Fire}, {3, 0, Element::Fire}, {6, 0, Element::Fire}});
    SolveOptions o;
    o.maxStates = 5;
    const SolveResult s = Solve(b, 6, o);
    EXPECT_TRUE(s.aborted);
    // Here -1 only means that nothing was found before the limit, since the board has a four-move
    // solution. The aborted flag tells this apart from a dead board.
    EXPECT_EQ(s.minMoves, -1);
}

}  // namespace
