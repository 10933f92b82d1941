// The search behind the hint from the board as it stands: what it answers is always true (every
// clear it reports clears the board when replayed on the model, in the moves it claims, and
// never more than allowed), its proofs of "no clear" agree with a plain search on small boards,
// and its lower bound never exceeds a clear it finds.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "game/play/HintSearch.h"
#include "model/LevelReader.h"
#include "model/OffReference.h"

namespace Model = Quillmoor::Model;

namespace {

Model::Board Row(const std::string& cells) {
    std::vector<Model::Placed> placed;
    for (int x = 0; x < static_cast<int>(cells.size()); ++x)
        if (cells[static_cast<std::size_t>(x)] != '.')
            placed.push_back({x, 0, static_cast<Model::Element>(cells[static_cast<std::size_t>(x)] - '0')});
    return Model::FromLevel(static_cast<int>(cells.size()), 1, placed);
}

// Every sequence of accepted moves, up to `depth`: the slow truth the search must agree with.
bool PlainClears(const Model::Board& b, int depth) {
    if (Model::IsClear(b)) return true;
    if (depth == 0) return false;
    for (const Model::Move& m : Model::AcceptedMoves(b)) {
        Model::Board next = b;
        Model::ApplyMove(next, m);
        if (PlainClears(next, depth - 1)) return true;
    }
    return false;
}

void ExpectTrue(const Model::Board& start, int maxMoves, const HintResult& r, const std::string& where) {
    if (r.outcome != HintResult::Outcome::Found) return;
    ASSERT_LE(static_cast<int>(r.moves.size()), maxMoves) << where;
    Model::Board b = start;
    for (const Model::Move& m : r.moves) ASSERT_TRUE(Model::ApplyMove(b, m)) << where << ": a move is refused";
    EXPECT_TRUE(Model::IsClear(b)) << where << ": the moves do not clear the board";
    const int bound = ClearLowerBound(start);
    EXPECT_GE(bound, 0) << where;
    EXPECT_LE(bound, static_cast<int>(r.moves.size())) << where << ": the bound cuts off a clear";
}

}  // namespace

TEST(HintSearch, SmallBoardsAnswerAsAPlainSearchDoes) {
    struct Case {
        const char* row;
        int maxMoves;
        HintResult::Outcome outcome;
        int moves;
    };
    const Case cases[] = {
        {"......", 3, HintResult::Outcome::Found, 0},  // already clear
        {"000...", 3, HintResult::Outcome::Found, 0},  // a run clears as the board settles
        {"00.0..", 3, HintResult::Outcome::Found, 1},
        {"0.0.0.", 3, HintResult::Outcome::Found, 2},
        {"0.0.0.", 1, HintResult::Outcome::NoClear, -1},
        {"00.1..", 5, HintResult::Outcome::NoClear, -1},  // two of each: stranded
        {"001011", 3, HintResult::Outcome::Found, 1},
        {"0010110", 3, HintResult::Outcome::NoClear, -1},  // a run of four clouds is never made in time
    };
    for (const Case& c : cases) {
        Model::Board b = Row(c.row);
        Model::Settle(b);
        const HintResult r = FindShortestClear(b, c.maxMoves);
        EXPECT_EQ(r.outcome, c.outcome) << c.row;
        if (c.moves >= 0) {
            EXPECT_EQ(static_cast<int>(r.moves.size()), c.moves) << c.row;
        }
        ExpectTrue(b, c.maxMoves, r, c.row);
        EXPECT_EQ(PlainClears(b, c.maxMoves), r.outcome == HintResult::Outcome::Found) << c.row;
    }
}

// A board and its mirror image share one entry of the table of boards that do not clear: both
// must still get the answer the plain search gives, with clears of the same length.
TEST(HintSearch, MirroredBoardsAnswerAlike) {
    for (const char* row : {"0.0.0.", "00.1.1.1", "0010110", "01.0.1.01", "0.1.10.0.1", "012.0.1.2"}) {
        for (int maxMoves = 1; maxMoves <= 3; ++maxMoves) {
            Model::Board b = Row(row);
            Model::Settle(b);
            const Model::Board m = Model::Mirror(b);
            const HintResult r = FindShortestClear(b, maxMoves);
            const HintResult rm = FindShortestClear(m, maxMoves);
            const std::string where = std::string(row) + " in " + std::to_string(maxMoves);
            EXPECT_EQ(r.outcome, rm.outcome) << where;
            EXPECT_EQ(r.moves.size(), rm.moves.size()) << where;
            EXPECT_EQ(PlainClears(b, maxMoves), r.outcome == HintResult::Outcome::Found) << where;
            EXPECT_EQ(PlainClears(m, maxMoves), rm.outcome == HintResult::Outcome::Found) << where;
            ExpectTrue(b, maxMoves, r, where);
            ExpectTrue(m, maxMoves, rm, where + " mirrored");
        }
    }
}

TEST(HintSearch, ABudgetTooSmallSaysSoInsteadOfGuessing) {
    Model::Board b = Row("0.1.0.1.0.1");
    Model::Settle(b);
    const HintResult r = FindShortestClear(b, 8, HintBudget{5, 64});
    EXPECT_EQ(r.outcome, HintResult::Outcome::OutOfBudget);
    EXPECT_TRUE(r.moves.empty());
    std::atomic<bool> cancel{true};
    EXPECT_EQ(FindShortestClear(b, 8, HintBudget{}, &cancel).outcome, HintResult::Outcome::OutOfBudget);
}

// Off-path boards of every built-in level (a share of them under sanitizers): each hint's moves
// replayed on the model clear the board within what it claimed, and on small boards a proof of
// no clear is checked against the plain search.
TEST(HintSearch, EveryHintFromOffPathBoardsClearsWhenReplayed) {
    std::mt19937 random(7);
    const int levelStep = QM_TEST_SCALE >= 1 ? 1 : 12;
    int found = 0, proven = 0;
    for (int level = 1; level <= 240; level += levelStep) {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/assets/Levels/Level_" + std::to_string(level) + ".json");
        std::stringstream text;
        text << in.rdbuf();
        Model::Level l;
        Model::LevelError error;
        ASSERT_TRUE(Model::ReadLevel(text.str(), l, error)) << level << ": " << error.place;
        const int m = static_cast<int>(l.solution.size());
        for (int walk = 0; walk < 2; ++walk) {
            const int made = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(1, m)));
            const Model::OffReference off = Model::WalkOffReference(l, made, random);
            const Model::Board& b = off.board;
            const int k = off.movesMade;
            if (k == 0 || Model::IsClear(b)) continue;
            const int left = m + 2 - k;
            const HintResult r = FindShortestClear(b, left);
            const std::string where = "level " + std::to_string(level) + " after " + std::to_string(k) + " moves";
            ExpectTrue(b, left, r, where);
            found += r.outcome == HintResult::Outcome::Found;
            if (r.outcome == HintResult::Outcome::NoClear && Model::CountBlocks(b) <= 9 && left <= 3) {
                EXPECT_FALSE(PlainClears(b, left)) << where << ": a clear was missed";
                ++proven;
            }
        }
    }
    EXPECT_GT(found, 0);
    RecordProperty("found", found);
    RecordProperty("proven", proven);
}

TEST(HintSearch, StrandedKindsAreTheOnesWithOneOrTwoBlocks) {
    Model::Board b = Row("0011122.3");
    EXPECT_EQ(StrandedKinds(b),
              (std::vector<Model::Element>{Model::Element::Cloud, Model::Element::Earth, Model::Element::Fire}));
    EXPECT_EQ(ClearLowerBound(b), -1);
    EXPECT_TRUE(StrandedKinds(Row("000111")).empty());
}
