// `check` on small fixtures: a proven level passes; a longer-than-needed solution, a wrong
// replay, a floating start and a mirrored copy of another level each fail with their reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/TempFolder.h"
#include "tools/levels/Checker.h"

using namespace Quillmoor::Levels;
namespace fs = std::filesystem;

namespace {

// F W F over W F W: one exchange in the middle column clears it.
const std::vector<Placed> kCross = {{0, 0, Element::Fire},  {1, 0, Element::Water}, {2, 0, Element::Fire},
                                    {0, 1, Element::Water}, {1, 1, Element::Fire},  {2, 1, Element::Water}};

class CheckerTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<QmTest::TempFolder>("levels");
        dir_ = *folder_ / "Levels";
        fs::create_directories(dir_);
    }
    fs::path Write(int number, const std::vector<Placed>& blocks, const std::vector<Move>& solution, int width = 3,
                   int height = 2) {
        Level l;
        l.sizeX = width;
        l.sizeY = height;
        l.levelId = number;
        l.blocks = blocks;
        l.solution = solution;
        const fs::path file = dir_ / ("Level_" + std::to_string(number) + ".json");
        std::string error;
        EXPECT_TRUE(SaveLevel(file, l, error)) << error;
        return file;
    }
    static bool Mentions(const CheckResult& r, const std::string& text) {
        for (const auto& e : r.errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<QmTest::TempFolder> folder_;
    fs::path dir_;
};

TEST_F(CheckerTest, ProvenLevelPasses) {
    const CheckResult r = CheckLevel(Write(1, kCross, {{1, 1, Direction::Down}}));
    EXPECT_TRUE(r.Ok()) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_TRUE(r.clears);
    EXPECT_TRUE(r.optimal);
    EXPECT_EQ(r.minMoves, 1);
    EXPECT_EQ(r.solutionsAtMin, 1u);
    EXPECT_EQ(r.file, "Levels/Level_1");
}

TEST_F(CheckerTest, SolutionLongerThanNeededFails) {
    // Swapping the two left blocks of the bottom row and back wastes two moves before the real one.
    const CheckResult r =
        CheckLevel(Write(2, kCross, {{0, 0, Direction::Right}, {0, 0, Direction::Right}, {1, 1, Direction::Down}}));
    EXPECT_TRUE(r.clears);
    EXPECT_FALSE(r.optimal);
    EXPECT_EQ(r.minMoves, 1);
    EXPECT_TRUE(Mentions(r, "Levels/Level_2: solution: not optimal, 3 moves but it clears in 1")) << r.errors[0];
}

TEST_F(CheckerTest, ReplayFaultsAreNamed) {
    struct Case {
        std::vector<Move> solution;
        std::string error;
    } cases[] = {
        {{{1, 0, Direction::Right}}, "solution: the board is not clear after the last move"},
        {{{1, 1, Direction::Down}, {0, 0, Direction::Right}},
         "solution[1]: the board is already clear before this move"},
        {{{1, 1, Direction::Up}}, "solution[0]: move (1, 1) up is refused"},
    };
    int n = 10;
    for (const Case& c : cases) {
        const CheckResult r = CheckLevel(Write(n++, kCross, c.solution));
        EXPECT_FALSE(r.Ok());
        EXPECT_FALSE(r.clears);
        EXPECT_TRUE(Mentions(r, c.error)) << c.error;
    }
}

TEST_F(CheckerTest, StartBoardMustBeStill) {
    std::vector<Placed> floating = kCross;
    floating.push_back({1, 2, Element::Gold});
    floating[1].y = 3;  // the middle bottom block floats
    const CheckResult r = CheckLevel(Write(3, floating, {{1, 1, Direction::Down}}, 3, 4));
    EXPECT_TRUE(Mentions(r, "block above an empty cell"));
    const CheckResult run = CheckLevel(Write(4, {{0, 0, Element::Rock}, {1, 0, Element::Rock}, {2, 0, Element::Rock}},
                                             {{0, 0, Direction::Right}}, 3, 1));
    EXPECT_TRUE(Mentions(run, "ready-made run"));
}

TEST_F(CheckerTest, LevelIdMustMatchTheFileNumber) {
    Write(5, kCross, {{1, 1, Direction::Down}});
    fs::rename(dir_ / "Level_5.json", dir_ / "Level_6.json");
    EXPECT_TRUE(Mentions(CheckLevel(dir_ / "Level_6.json"), "level_info.level_id: 5 differs from the file's number 6"));
}

TEST_F(CheckerTest, SamePuzzleIsFlaggedAcrossMirrorShiftAndColours) {
    // The cross in a board one column wider is no longer its own mirror image.
    std::vector<Placed> mirrored, shifted, recoloured;
    for (const Placed& p : kCross) {
        mirrored.push_back({3 - p.x, p.y, p.type});
        shifted.push_back({p.x + 1, p.y, p.type});
        recoloured.push_back({p.x, p.y, p.type == Element::Fire ? Element::Gold : Element::Fire});
    }
    // Another puzzle of the same blocks: one element kind moved elsewhere.
    std::vector<Placed> other = kCross;
    std::swap(other[0].type, other[1].type);
    const Move middle{1, 1, Direction::Down};
    std::vector<fs::path> files = {Write(1, kCross, {middle}, 4),
                                   Write(2, mirrored, {{2, 1, Direction::Down}}, 4),
                                   Write(3, kCross, {middle}, 4),
                                   Write(4, recoloured, {middle}, 4),
                                   Write(5, shifted, {{2, 1, Direction::Down}}, 4),
                                   Write(6, other, {middle}, 4)};
    const auto results = CheckAll(files, 2);
    ASSERT_EQ(results.size(), 6u);
    EXPECT_TRUE(results[0].Ok()) << results[0].errors[0];
    EXPECT_TRUE(Mentions(results[1], "Levels/Level_2: board: same board as Levels/Level_1 (mirrored)"));
    EXPECT_TRUE(Mentions(results[2], "Levels/Level_3: board: same board as Levels/Level_1"));
    EXPECT_FALSE(Mentions(results[2], "mirrored"));
    EXPECT_TRUE(Mentions(results[3], "Levels/Level_4: board: same board as Levels/Level_1 (the same up to colours"));
    // Shifted one column, the symmetric cross is its own mirror image as well.
    EXPECT_TRUE(Mentions(results[4], "Levels/Level_5: board: same board as Levels/Level_1"));
    EXPECT_FALSE(Mentions(results[5], "same board")) << results[5].errors.size();
}

TEST_F(CheckerTest, UnknownDirectionAndPackBeyondTheEighthAreFaults) {
    // The game reads both (a direction it does not know is a move that goes nowhere); the
    // built-in levels may hold neither.
    const fs::path file = Write(7, kCross, {{1, 1, Direction::Down}});
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find("\"down\""), 6, "\"Down\"");
    text.replace(text.find("\"pack_id\": 1"), 12, "\"pack_id\": 9");
    std::ofstream(file) << text;
    const CheckResult r = CheckLevel(file);
    EXPECT_TRUE(Mentions(r, "Levels/Level_7: solution[0].direction: unknown direction \"Down\""));
    EXPECT_TRUE(Mentions(r, "Levels/Level_7: level_info.pack_id: 9 is above 8"));
    EXPECT_FALSE(r.clears);
}

TEST_F(CheckerTest, FormatErrorStopsTheLevel) {
    std::ofstream(dir_ / "Level_9.json") << R"({"size":{"x":3,"y":2}})";
    const CheckResult r = CheckLevel(dir_ / "Level_9.json");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "Levels/Level_9: level_info: missing");
    EXPECT_NE(ResultJson(r).find("\"optimal\":false"), std::string::npos);
}

}  // namespace
