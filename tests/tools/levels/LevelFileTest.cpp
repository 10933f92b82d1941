// Level files for the tools: every fault named with its file and place; writing reads back the same.
#include <gtest/gtest.h>

#include "tools/levels/LevelFile.h"

using namespace Quillmoor::Levels;

namespace {

// A 3 x 2 checkerboard whose solution, (1, 1) down, swaps the middle column and leaves a full row
// of each kind. The case test relies on "water" and "FIRE" as spelled here. Layout counts too: the
// last line has 97 characters, so without its final brace the input ends at column 98, as the
// InvalidJson case expects.
const char* kGood = R"({"size":{"x":3,"y":2},"level_info":{"pack_id":1,"level_id":7,"isTutorial":false},
  "solution":[{"x":1,"y":1,"direction":"down"}],
  "board":[{"x":0,"y":0,"type":"Fire"},{"x":1,"y":0,"type":"water"},{"x":2,"y":0,"type":"FIRE"},
           {"x":0,"y":1,"type":"Water"},{"x":1,"y":1,"type":"Fire"},{"x":2,"y":1,"type":"Water"}]})";

// Changes the first match only, so a fragment must be long enough to hit the right place: (1, 1)
// is both a move and a block, and "direction" tells them apart. A fragment that is not found fails
// the test, and the text comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One edit of kGood and the message it must cause, without the file prefix. The name ends up in
// the test's name, so it must be unique and hold no spaces or punctuation.
struct FormatCase {
    const char* name;
    std::string from;
    std::string to;
    std::string error;
};

class LevelFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(LevelFormatTest, NamesFileAndPlace) {
    const FormatCase& c = GetParam();
    Level level;
    std::string error;
    EXPECT_FALSE(ParseLevel(Replace(kGood, c.from, c.to), "Levels/Level_7", level, error));
    EXPECT_EQ(error, "Levels/Level_7: " + c.error);
}

// The reader is the game's own (its whole table of faults is in ParcerTest); here the tools'
// messages name the file.
INSTANTIATE_TEST_SUITE_P(
    LevelFile, LevelFormatTest,
    testing::Values(FormatCase{"InvalidJson", "]}", "]",
                               "invalid JSON: parse error at line 4, column 98: syntax error while "
                               "parsing object - unexpected end of input; expected '}'"},
                    FormatCase{"MissingSize", R"("size":{"x":3,"y":2},)", "", "size: missing"},
                    FormatCase{"SizeZero", R"("x":3,"y":2)", R"("x":0,"y":2)", "size.x: 0 is outside 1 to 20"},
                    FormatCase{"TwoInOneCell", R"({"x":2,"y":1,"type":"Water"})", R"({"x":1,"y":1,"type":"Water"})",
                               "board[5]: (1, 1) already holds board[4]"},
                    FormatCase{"MoveOutsideGrid", R"({"x":1,"y":1,"direction")", R"({"x":4,"y":1,"direction")",
                               "solution[0]: (4, 1) is outside the 3 x 2 board"}),
    [](const testing::TestParamInfo<FormatCase>& p) { return p.param.name; });

TEST(LevelFileTest, TopLevelMustBeAnObject) {
    Level level;
    std::string error;
    EXPECT_FALSE(ParseLevel("[1, 2]", "Levels/Level_3", level, error));
    EXPECT_EQ(error, "Levels/Level_3: level: expected an object, found an array");
}

TEST(LevelFileTest, ReadsNamesInAnyCaseAndBorderMoves) {
    Level level;
    std::string error;
    ASSERT_TRUE(
        ParseLevel(Replace(kGood, R"({"x":1,"y":1,"direction")", R"({"x":-1,"y":1,"direction")"), "L", level, error))
        << error;
    // Column -1 is the left border column, so a move may start there, while x = 4 on this board is
    // refused.
    EXPECT_EQ(level.solution[0].x, -1);
    EXPECT_EQ(level.blocks[1].type, Element::Water);
    EXPECT_EQ(level.blocks[2].type, Element::Fire);
    EXPECT_EQ(level.levelId, 7);
}

TEST(LevelFileTest, WrittenLevelReadsBackTheSame) {
    Level level;
    std::string error;
    ASSERT_TRUE(ParseLevel(kGood, "L", level, error)) << error;
    level.isTutorial = true;
    Level again;
    ASSERT_TRUE(ParseLevel(WriteLevel(level), "L", again, error)) << error;
    // A field the writer left out would be absent from both texts and go unnoticed here, which is
    // why isTutorial, changed from the sample's value, is checked by itself below.
    EXPECT_EQ(WriteLevel(again), WriteLevel(level));
    EXPECT_EQ(StartBoard(again), StartBoard(level));
    EXPECT_NE(WriteLevel(level).find("\"type\": \"Water\""), std::string::npos);
    EXPECT_TRUE(again.isTutorial);
}

}  // namespace
