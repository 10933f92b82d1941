// The simulated players and the shape of the shortest solutions against a plain recursion over
// every exchange (no table, no bound, no symmetry), and on fixtures whose answers are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tools/levels/Players.h"
#include "tools/levels/Solver.h"

using namespace Quillmoor::Levels;

namespace {

// One exchange played to its end: the board after settling, how many blocks it removed, and the
// wave count Settle returned.
struct Child {
    Move move;
    Board after;
    int cleared;
    int waves;
};

// Plays each candidate on its own copy of the board. Exchange and Settle are the tools' own
// functions, so the comparison tests the searching and counting built on them, not the rules,
// which RulesTest covers.
std::vector<Child> Children(const Board& b) {
    std::vector<Child> out;
    for (const Move& m : CandidateMoves(b)) {
        Child c{m, b, 0, 0};
        Exchange(c.after, m);
        c.waves = Settle(c.after);
        // Blocks only leave the board by being cleared, so the drop in their number is the size of
        // the clear, cascades included.
        c.cleared = CountBlocks(b) - CountBlocks(c.after);
        out.push_back(c);
    }
    return out;
}

// The exact chance that a player clears the board within r moves, picking evenly among the moves
// the policy allows: the mean of the chances after each. With four allowed moves, one winning at
// once and the rest hopeless, it is 0.25. A board cleared early counts as 1 whatever moves remain.
double BruteChance(const Board& b, int r, Policy p) {
    if (IsClear(b)) return 1;
    if (r == 0) return 0;
    const auto all = Children(b);
    int most = 0;
    for (const Child& c : all) most = std::max(most, c.cleared);
    double sum = 0;
    int n = 0;
    for (const Child& c : all) {
        // Without the check on most, a board where no move clears would leave this player no
        // choice at all; with it, every move is allowed. LargestClear needs no such check, since
        // all moves then equal most = 0.
        if (p == Policy::AnyClear && most > 0 && c.cleared == 0) continue;
        if (p == Policy::LargestClear && c.cleared != most) continue;
        sum += BruteChance(c.after, r - 1, p);
        ++n;
    }
    return n ? sum / n : 0;
}

// The fewest moves that clear the board, or 99 when limit moves are not enough. As best starts at
// 99, the 1 + 99 of a dead branch never gets through, so callers can compare with 99 or with any
// small bound.
int BruteMin(const Board& b, int limit) {
    if (IsClear(b)) return 0;
    if (limit == 0) return 99;
    int best = 99;
    for (const Child& c : Children(b)) best = std::min(best, 1 + BruteMin(c.after, limit - 1));
    return best;
}

// Every shortest solution, as the list of its steps.
void Shortest(const Board& b, int d, std::vector<Child>& path, std::vector<std::vector<Child>>& out) {
    // The caller must pass the board's true minimum as d; a larger one would miss shorter
    // solutions and a smaller one finds none.
    if (d == 0) {
        if (IsClear(b)) out.push_back(path);
        return;
    }
    for (const Child& c : Children(b)) {
        // Only a child exactly d - 1 moves from clear can lie on a shortest solution, so dead ends
        // are dropped before the path grows.
        if (BruteMin(c.after, d - 1) != d - 1) continue;
        path.push_back(c);
        Shortest(c.after, d - 1, path, out);
        path.pop_back();
    }
}

// Draws boards until one is still. The blocks must fit the grid, or this never returns: two kinds
// make 6 or 7 blocks, against at least 9 cells for the sizes used here.
Board RandomStill(std::mt19937_64& rng, int width, int height, int kinds) {
    for (;;) {
        Board b = MakeBoard(width, height);
        std::vector<std::uint8_t> bag;
        for (int k = 0; k < kinds; ++k)
            for (int i = 0; i < 3; ++i) bag.push_back(static_cast<std::uint8_t>(k));
        // A fourth block of a kind can be stranded once the other three clear, which gives the
        // comparison boards with losing clears.
        if (rng() % 2) bag.push_back(static_cast<std::uint8_t>(rng() % kinds));
        std::shuffle(bag.begin(), bag.end(), rng);
        std::vector<int> h(width, 0);
        bool ok = true;
        // Blocks stack from the bottom of a playable column, x + 1 skipping the left border, so
        // none floats. A full column spoils the whole draw instead of moving the block elsewhere,
        // and IsStill then rejects ready-made runs.
        for (std::size_t i = 0; i < bag.size() && ok; ++i) {
            const int x = static_cast<int>(rng() % width);
            if (h[x] >= height)
                ok = false;
            else
                b.At(x + 1, h[x]++) = bag[i];
        }
        if (ok && IsStill(b)) return b;
    }
}

}  // namespace

TEST(PlayersTest, AgreeWithPlainRecursionOnRandomBoards) {
    const int boards = std::max(12, static_cast<int>(120 * QM_TEST_SCALE));
    std::mt19937_64 rng(20261225);
    int measured = 0, withTrap = 0, withSetup = 0;
    // Many draws are skipped below, so there are up to 20 tries per wanted board; the count is
    // checked at the end.
    for (int i = 0; measured < boards && i < boards * 20; ++i) {
        const Board b = RandomStill(rng, 3 + static_cast<int>(rng() % 2), 3, 2);
        const int m = BruteMin(b, 3);
        if (m < 1 || m > 3) continue;
        ++measured;
        const PlayerMeasures p = MeasurePlayers(b, m);
        ASSERT_FALSE(p.aborted) << p.error;
        for (Policy policy : {Policy::Random, Policy::AnyClear, Policy::LargestClear}) {
            EXPECT_NEAR(ClearChance(b, m, policy), BruteChance(b, m, policy), 1e-12) << "board " << i;
            // Two spare moves make the players go on after a poor choice, which the run at the
            // bare minimum hardly tests.
            EXPECT_NEAR(ClearChance(b, m + 2, policy), BruteChance(b, m + 2, policy), 1e-12) << "board " << i;
        }
        EXPECT_NEAR(p.anyClearStars, BruteChance(b, m, Policy::AnyClear), 1e-12);
        EXPECT_NEAR(p.largestClearWin, BruteChance(b, m + 2, Policy::LargestClear), 1e-12);
        EXPECT_NEAR(p.randomStars, BruteChance(b, m, Policy::Random), 1e-12);

        int keep = 0, tempting = 0, losing = 0;
        const auto first = Children(b);
        for (const Child& c : first) {
            // A first move keeps the minimum if the rest can be done in m - 1 moves.
            keep += BruteMin(c.after, m - 1) <= m - 1;
            if (c.cleared > 0) {
                ++tempting;
                // Winning allows m + 2 moves in all, so m + 1 remain after the first. For m = 3, a
                // clear that leaves a board not solvable in 4 more moves is a losing one.
                losing += BruteMin(c.after, m + 1) > m + 1;
            }
        }
        EXPECT_EQ(p.firstMoves, static_cast<int>(first.size())) << "board " << i;
        EXPECT_EQ(p.firstMovesThreeStar, keep) << "board " << i;
        EXPECT_EQ(p.temptingClears, tempting) << "board " << i;
        EXPECT_EQ(p.losingClears, losing) << "board " << i;
        withTrap += losing > 0;

        std::vector<Child> path;
        std::vector<std::vector<Child>> all;
        Shortest(b, m, path, all);
        ASSERT_FALSE(all.empty());
        // The least values start at 99 and the flags at true, so the first solution sets them;
        // this relies on the list not being empty, as asserted above.
        int setupBefore = 99, setup = 99, cascadeLeast = 99, cascadeMost = 0;
        bool everyBorder = true, everyVertical = true, everyBack = true;
        for (const auto& s : all) {
            int before = 0, idle = 0, waves = 0;
            bool border = false, vertical = false, back = false;
            while (before < m && s[before].cleared == 0) ++before;
            // The board the current move is played on. It moves along to c.after at the end of
            // each step, because the check for a block in the border needs the state before the
            // exchange.
            const Board* on = &b;
            for (const Child& c : s) {
                idle += c.cleared == 0;
                waves = std::max(waves, c.waves);
                const int dx = c.move.dir == Direction::Left ? -1 : c.move.dir == Direction::Right ? 1 : 0;
                const int w = b.PlayableWidth();
                // Moves use playable coordinates, so -1 and w are the border columns. Starting
                // there or reaching there both count, as does an up or down move inside one.
                border = border || c.move.x < 0 || c.move.x >= w || c.move.x + dx < 0 || c.move.x + dx >= w;
                vertical = vertical || dx == 0;
                // A block standing in a border column before a sideways move across its edge.
                const int to = c.move.x + dx;
                // True for one end only when the move crosses the edge. On a board 4 wide, (0, 1)
                // left goes to x = -1, and the cell looked up is At(0, 1), the border side.
                // Parking a block in an empty border cell therefore does not count.
                const bool fromEdge = c.move.x < 0 || c.move.x >= w, toEdge = to < 0 || to >= w;
                back = back ||
                       (dx != 0 && fromEdge != toEdge && on->At((fromEdge ? c.move.x : to) + 1, c.move.y) != kEmpty);
                on = &c.after;
            }
            setupBefore = std::min(setupBefore, before);
            setup = std::min(setup, idle);
            cascadeLeast = std::min(cascadeLeast, waves);
            cascadeMost = std::max(cascadeMost, waves);
            // A feature is needed only if every shortest solution uses it; a single one without it
            // turns the flag off for good.
            everyBorder = everyBorder && border;
            everyVertical = everyVertical && vertical;
            everyBack = everyBack && back;
        }
        EXPECT_EQ(p.setupBeforeClear, setupBefore) << "board " << i;
        EXPECT_EQ(p.setupMoves, setup) << "board " << i;
        EXPECT_EQ(p.cascadeNeeded, cascadeLeast) << "board " << i;
        EXPECT_EQ(p.cascadeMost, cascadeMost) << "board " << i;
        EXPECT_EQ(p.border.needed, everyBorder) << "board " << i;
        EXPECT_EQ(p.vertical.needed, everyVertical) << "board " << i;
        EXPECT_EQ(p.borderBack.needed, everyBack) << "board " << i;
        withSetup += setupBefore > 0;
    }
    // The boards must reach the interesting branches, or the comparison proves little.
    EXPECT_EQ(measured, boards);
    EXPECT_GT(withTrap, 0);
    EXPECT_GT(withSetup, 0);
}

TEST(PlayersTest, KnownBoards) {
    // F W F over W F W: only the middle exchange clears, and it clears everything.
    const Board cross = FromLevel(3, 2,
                                  {{0, 0, Element::Fire},
                                   {1, 0, Element::Water},
                                   {2, 0, Element::Fire},
                                   {0, 1, Element::Water},
                                   {1, 1, Element::Fire},
                                   {2, 1, Element::Water}});
    const PlayerMeasures p = MeasurePlayers(cross, 1);
    ASSERT_FALSE(p.aborted) << p.error;
    EXPECT_EQ(p.firstMovesThreeStar, 1);
    EXPECT_EQ(p.temptingClears, 1);
    EXPECT_EQ(p.losingClears, 0);
    EXPECT_DOUBLE_EQ(p.anyClearStars, 1.0);
    // Just one of the first moves wins and the random player picks evenly, so the chance is one
    // over their number.
    EXPECT_DOUBLE_EQ(p.randomStars, 1.0 / p.firstMoves);
    EXPECT_TRUE(p.vertical.needed);
    EXPECT_FALSE(p.border.used);
    EXPECT_FALSE(p.longRun.used);  // two runs of three, of different kinds

    // F F W F under W W F W: the one exchange that clears makes a run of four of each kind.
    std::vector<Placed> four;
    for (int x = 0; x < 4; ++x) {
        four.push_back({x, 0, x == 2 ? Element::Water : Element::Fire});
        four.push_back({x, 1, x == 2 ? Element::Fire : Element::Water});
    }
    const PlayerMeasures q = MeasurePlayers(FromLevel(4, 2, four), 1);
    ASSERT_FALSE(q.aborted) << q.error;
    EXPECT_TRUE(q.longRun.needed);

    // A crystal parked in the left border column comes back in exchange for a cloud, which then
    // lines up with two clouds on the board: every 3-move solution parks and brings back.
    const PlayerMeasures parked = MeasurePlayers(FromLevel(4, 4,
                                                           {{0, 0, Element::Cloud},
                                                            {1, 0, Element::Crystal},
                                                            {2, 0, Element::Earth},
                                                            {3, 0, Element::Crystal},
                                                            {0, 1, Element::Cloud},
                                                            {1, 1, Element::Cloud},
                                                            {2, 1, Element::Crystal},
                                                            {0, 2, Element::Earth},
                                                            {1, 2, Element::Earth},
                                                            {0, 3, Element::Crystal}}),
                                                 3);
    // One solution: (0, 3) left parks the crystal, which falls to the bottom of the border column.
    // (-1, 0) right swaps it with the cloud at (0, 0). (2, 0) up then completes four crystals in
    // the bottom row; the two clouds drop beside the one in the border and clear, and the earths
    // fall into a row of three.
    ASSERT_FALSE(parked.aborted) << parked.error;
    EXPECT_TRUE(parked.border.needed);
    EXPECT_TRUE(parked.borderBack.needed);
    EXPECT_FALSE(p.borderBack.used);

    // Asked for the wrong minimum, the measures refuse rather than report a level that is not one.
    EXPECT_TRUE(MeasurePlayers(cross, 2).aborted);
}
