// Level file checks: every fault named with its file and place; writing reads back the same.
#include <gtest/gtest.h>

#include "tools/levels/LevelFile.h"

using namespace Quillmoor::Levels;

namespace {

const char* kGood = R"({"size":{"x":3,"y":2},"level_info":{"pack_id":1,"level_id":7,"isTutorial":false},
  "solution":[{"x":1,"y":1,"direction":"down"}],
  "board":[{"x":0,"y":0,"type":"Fire"},{"x":1,"y":0,"type":"water"},{"x":2,"y":0,"type":"FIRE"},
           {"x":0,"y":1,"type":"Water"},{"x":1,"y":1,"type":"Fire"},{"x":2,"y":1,"type":"Water"}]})";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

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

INSTANTIATE_TEST_SUITE_P(
    LevelFile, LevelFormatTest,
    testing::Values(
        FormatCase{"InvalidJson", "]}", "]", "invalid JSON: at byte 326"},
        FormatCase{"MissingSize", R"("size":{"x":3,"y":2},)", "", "size: missing member"},
        FormatCase{"MissingBoard", R"("board")", R"("bord")", "board: missing member"},
        FormatCase{"SizeNotObject", R"({"x":3,"y":2})", "[3,2]", "size: expected an object, found an array"},
        FormatCase{"FloatSize", R"("x":3,"y":2)", R"("x":3.0,"y":2)",
                   "size.x: expected an integer, found a number with a fraction"},
        FormatCase{"BoolSize", R"("x":3,"y":2)", R"("x":true,"y":2)", "size.x: expected an integer, found a boolean"},
        FormatCase{"StringSize", R"("x":3,"y":2)", R"("x":"3","y":2)", "size.x: expected an integer, found a string"},
        FormatCase{"SizeZero", R"("x":3,"y":2)", R"("x":0,"y":2)", "size.x: value 0 out of range 1..20"},
        FormatCase{"SizeTooBig", R"("x":3,"y":2)", R"("x":3,"y":21)", "size.y: value 21 out of range 1..20"},
        FormatCase{"HugeSize", R"("x":3,"y":2)", R"("x":3,"y":18446744073709551615)",
                   "size.y: value 18446744073709551615 out of range 1..20"},
        FormatCase{"PackZero", R"("pack_id":1)", R"("pack_id":0)", "level_info.pack_id: value 0 out of range 1..8"},
        FormatCase{"TutorialNotBool", R"("isTutorial":false)", R"("isTutorial":0)",
                   "level_info.isTutorial: expected a boolean, found an integer"},
        FormatCase{"UnknownElement", R"("type":"FIRE")", R"("type":"Fier")", "board[2].type: unknown element \"Fier\""},
        FormatCase{"TypeNotString", R"("type":"FIRE")", R"("type":3)",
                   "board[2].type: expected a string, found an integer"},
        FormatCase{"BlockOutside", R"({"x":2,"y":1,"type":"Water"})", R"({"x":3,"y":1,"type":"Water"})",
                   "board[5].x: value 3 out of range 0..2"},
        FormatCase{"BlockBelow", R"({"x":2,"y":1,"type":"Water"})", R"({"x":2,"y":-1,"type":"Water"})",
                   "board[5].y: value -1 out of range 0..1"},
        FormatCase{"TwoInOneCell", R"({"x":2,"y":1,"type":"Water"})", R"({"x":1,"y":1,"type":"Water"})",
                   "board[5]: two blocks in cell (1, 1), also board[4]"},
        FormatCase{"BoardElementNotObject", R"({"x":0,"y":0,"type":"Fire"})", "7",
                   "board[0]: expected an object, found an integer"},
        FormatCase{"UnknownDirection", R"("direction":"down")", R"("direction":"Down")",
                   "solution[0].direction: unknown direction \"Down\" (left, right, up or down)"},
        FormatCase{"MoveOutsideGrid", R"({"x":1,"y":1,"direction")", R"({"x":4,"y":1,"direction")",
                   "solution[0].x: value 4 out of range -1..3"},
        FormatCase{"MissingDirection", R"(,"direction":"down")", "", "solution[0].direction: missing member"}),
    [](const testing::TestParamInfo<FormatCase>& p) { return p.param.name; });

TEST(LevelFileTest, TopLevelMustBeAnObject) {
    Level level;
    std::string error;
    EXPECT_FALSE(ParseLevel("[1, 2]", "Levels/Level_3", level, error));
    EXPECT_EQ(error, "Levels/Level_3: (top): expected an object, found an array");
}

TEST(LevelFileTest, ReadsNamesInAnyCaseAndBorderMoves) {
    Level level;
    std::string error;
    ASSERT_TRUE(
        ParseLevel(Replace(kGood, R"({"x":1,"y":1,"direction")", R"({"x":-1,"y":1,"direction")"), "L", level, error))
        << error;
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
    EXPECT_EQ(WriteLevel(again), WriteLevel(level));
    EXPECT_EQ(StartBoard(again), StartBoard(level));
    EXPECT_NE(WriteLevel(level).find("\"type\": \"Water\""), std::string::npos);
    EXPECT_TRUE(again.isTutorial);
}

}  // namespace
