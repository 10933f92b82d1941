// The one level reader as the game and the tools get it: moves as data, the texts as written,
// the border columns a move may start in. Its table of faults runs through the game's loader
// (tests/game/board/ParcerTest.cpp).
#include <gtest/gtest.h>

#include "model/LevelReader.h"

using namespace Quillmoor::Model;

namespace {

std::string Level(const std::string& solution) {
    return R"({"size":{"x":3,"y":2},"level_info":{"pack_id":2,"level_id":9,"isTutorial":true},"solution":[)" +
           solution + R"(],"board":[{"x":0,"y":0,"type":"fire"},{"x":2,"y":1,"type":"WATER"}]})";
}

TEST(LevelReaderTest, FillsTheLevelWithMovesAndKeepsTheTextsAsWritten) {
    Quillmoor::Model::Level level;
    LevelError error;
    ASSERT_TRUE(
        ReadLevel(Level(R"({"x":-1,"y":0,"direction":"right"},{"x":3,"y":1,"direction":"Left"})"), level, error))
        << error.Message("L");
    EXPECT_EQ(level.sizeX, 3);
    EXPECT_EQ(level.sizeY, 2);
    EXPECT_EQ(level.packId, 2);
    EXPECT_EQ(level.levelId, 9);
    EXPECT_TRUE(level.isTutorial);
    // Both border columns may start a move; a direction text that names none of the four is None.
    ASSERT_EQ(level.solution.size(), 2u);
    EXPECT_EQ(level.solution[0], (Move{-1, 0, Direction::Right}));
    EXPECT_EQ(level.solution[1], (Move{3, 1, Direction::None}));
    EXPECT_EQ(level.directionNames[1], "Left");
    ASSERT_EQ(level.blocks.size(), 2u);
    EXPECT_EQ(level.blocks[0], (Placed{0, 0, Element::Fire}));
    EXPECT_EQ(level.blocks[1], (Placed{2, 1, Element::Water}));
    EXPECT_EQ(level.blockNames[0], "fire");
}

TEST(LevelReaderTest, AMoveBeyondTheBorderColumnsIsAFault) {
    for (const char* move : {R"({"x":-2,"y":0,"direction":"right"})", R"({"x":4,"y":0,"direction":"left"})"}) {
        Quillmoor::Model::Level level;
        LevelError error;
        EXPECT_FALSE(ReadLevel(Level(move), level, error)) << move;
        EXPECT_EQ(error.place, "solution[0]");
    }
    Quillmoor::Model::Level level;
    LevelError error;
    EXPECT_FALSE(ReadLevel("{", level, error));
    EXPECT_EQ(error.Message("Levels/Level_9").rfind("Levels/Level_9: invalid JSON: parse error", 0), 0u);
}

}  // namespace
