// The generator with its beam in front of the proof: what it keeps is proven to need exactly the
// asked moves, and the same seed gives the same boards whatever the thread count.
#include <gtest/gtest.h>

#include "tools/levels/Checker.h"
#include "tools/levels/Generator.h"

using namespace Quillmoor::Levels;

TEST(GeneratorTest, BeamKeepsOnlyProvenBoardsAndStaysReproducible) {
    for (std::size_t beam : {std::size_t{0}, std::size_t{50}}) {
        GenerateSpec request;
        request.moves = 3;
        request.width = 4;
        request.height = 4;
        request.kinds = 3;
        request.count = 3;
        request.seed = 11;
        request.beamWidth = beam;
        request.jobs = 1;
        const auto one = Generate(request);
        request.jobs = 3;
        const auto three = Generate(request);
        ASSERT_EQ(one.size(), 3u) << "beam " << beam;
        ASSERT_EQ(three.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(WriteLevel(one[i].level), WriteLevel(three[i].level)) << "beam " << beam << " level " << i;
            const SolveResult s = Solve(StartBoard(one[i].level), 3);
            EXPECT_EQ(s.minMoves, 3);
            bool clears = false;
            EXPECT_EQ(ReplaySolution(one[i].level, clears), "");
            EXPECT_TRUE(clears);
        }
    }
}

TEST(GeneratorTest, BuildsAroundAnIdeaAndAFewGoodFirstMoves) {
    // Each filter alone and together: what is kept shows it, by the players' measure taken again
    // on the saved level, and the unchanged solver proves its length.
    struct Case {
        LevelIdea idea;
        double maxKeepShare;
        bool trapOrSetup;
    };
    const Case cases[] = {
        {LevelIdea::Border, 1.0, false},  {LevelIdea::Cascade3, 1.0, false}, {LevelIdea::LastKind, 1.0, false},
        {LevelIdea::LongRun, 1.0, false}, {LevelIdea::None, 0.06, true},     {LevelIdea::LastKind, 0.1, true},
    };
    for (const Case& c : cases) {
        GenerateSpec request;
        request.moves = 3;
        request.width = 5;
        request.height = 4;
        request.kinds = 4;
        request.count = 2;
        request.seed = 5;
        request.beamWidth = 200;
        request.jobs = 2;
        request.maxAttempts = 20000;
        request.extraBlocks = 2;
        request.idea = c.idea;
        request.maxKeepShare = c.maxKeepShare;
        request.trapOrSetup = c.trapOrSetup;
        const auto found = Generate(request);
        ASSERT_FALSE(found.empty()) << IdeaName(c.idea) << " " << c.maxKeepShare;
        for (const Candidate& k : found) {
            const Board b = StartBoard(k.level);
            EXPECT_EQ(Solve(b, 3).minMoves, 3);
            EXPECT_LT(Solve(b, 2).minMoves, 0);
            const PlayerMeasures p = MeasurePlayers(b, 3, 0, false);
            EXPECT_TRUE(NeedsIdea(p, c.idea)) << IdeaName(c.idea) << "\n" << WriteLevel(k.level);
            EXPECT_LE(p.KeepShare(), c.maxKeepShare) << WriteLevel(k.level);
            EXPECT_TRUE(!c.trapOrSetup || p.TrapOrSetup()) << WriteLevel(k.level);
            EXPECT_TRUE(k.measured);
            EXPECT_EQ(k.players.firstMovesThreeStar, p.firstMovesThreeStar);
        }
    }
    LevelIdea idea;
    EXPECT_TRUE(ParseIdea("cascade3", idea) && idea == LevelIdea::Cascade3);
    EXPECT_FALSE(ParseIdea("cascade", idea));
}
