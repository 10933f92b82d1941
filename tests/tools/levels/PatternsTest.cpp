// Colour patterns on small made-up boards, and boards the generator draws with a pattern: named
// by the classifier and proven by the solver.
#include <gtest/gtest.h>

#include "tools/levels/Checker.h"
#include "tools/levels/Generator.h"
#include "tools/levels/Patterns.h"

using namespace Quillmoor::Levels;

namespace {

// Rows top-down as Rows() prints them, playable cells only: '0'..'6' an element, '.' empty.
Board FromRows(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    std::vector<Placed> blocks;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<std::size_t>(h - 1 - y)][static_cast<std::size_t>(x)];
            if (c != '.') blocks.push_back({x, y, static_cast<Element>(c - '0')});
        }
    return FromLevel(w, h, blocks);
}

}  // namespace

TEST(PatternsTest, NamesThePatternABoardShows) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Pattern expected;
        Pattern shown = Pattern::None;
    };
    const Case cases[] = {
        {"exact mirror", {"010", "121", "202"}, Pattern::Mirror},
        {"mirror with two kinds swapped", {"2..2", "0101", "1010"}, Pattern::Mirror},
        {"kinds rotated, not swapped", {"20", "12", "01"}, Pattern::None},
        {"symmetric silhouette, colours noise", {".31.", "1203", "2013", "3102"}, Pattern::None},
        {"too few blocks to show anything", {"0.0", "101"}, Pattern::None},
        {"2x2 arrangement three times in other colours", {"110022", "012012"}, Pattern::Motif},
        {"column arrangement three times", {"011..", "100..", "011..", "01122"}, Pattern::Motif},
        {"two copies of four blocks are too few", {"1100.1", "0120.2"}, Pattern::None},
        {"every kind once is no arrangement", {"013232", "230110"}, Pattern::None},
        // One exchange (left column, bottom two) makes it a mirror, and that exchange clears the
        // three Clouds of the bottom row, leaving the fourth alone for ever.
        {"near mirror whose completion strands a kind",
         {"..0..", "20212", "11001"},
         Pattern::Misleading,
         Pattern::Mirror},
        // Its completion (again the left column) clears the Clouds, and what is left can be won.
        {"near mirror whose completion still wins", {"10.12", "12002"}, Pattern::None},
    };
    for (const Case& c : cases) {
        const PatternInfo info = ClassifyPattern(FromRows(c.rows), 3);
        EXPECT_EQ(PatternName(info.pattern), PatternName(c.expected)) << c.what;
        EXPECT_EQ(PatternName(info.shown), PatternName(c.shown)) << c.what;
    }
    std::string detail;
    EXPECT_TRUE(IsMotif(FromRows({"110022", "012012"}), &detail));
    EXPECT_EQ(detail, "2x2 x3");
}

TEST(PatternsTest, GeneratedBoardsShowTheirPatternAndAreProven) {
    for (Pattern p : {Pattern::Mirror, Pattern::Motif, Pattern::Misleading}) {
        GenerateSpec request;
        request.moves = 3;
        request.width = 5;
        request.height = 4;
        request.kinds = 3;
        request.count = 2;
        request.seed = 5;
        request.jobs = 2;
        request.beamWidth = 100;
        request.pattern = p;
        const auto found = Generate(request);
        ASSERT_EQ(found.size(), 2u) << PatternName(p);
        for (const Candidate& c : found) {
            const Board b = StartBoard(c.level);
            EXPECT_EQ(PatternName(ClassifyPattern(b, 3).pattern), PatternName(p));
            EXPECT_TRUE(IsStill(b)) << PatternName(p);
            EXPECT_EQ(Solve(b, 3).minMoves, 3) << PatternName(p);
            bool clears = false;
            EXPECT_EQ(ReplaySolution(c.level, clears), "") << PatternName(p);
            EXPECT_TRUE(clears) << PatternName(p);
        }
    }
    Pattern parsed = Pattern::None;
    EXPECT_TRUE(ParsePattern("misleading", parsed));
    EXPECT_EQ(parsed, Pattern::Misleading);
    EXPECT_FALSE(ParsePattern("stripes", parsed));
}
