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
