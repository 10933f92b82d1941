// Mouse play through the real window: a drag of one cell is the move it shows, and the level it
// solves is won and saved.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

TEST(WindowDrag, ADragOfOneCellPlaysLevelOneToItsWin) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("drag");
    std::string why;
    Options options;
    options.args = {"--level", "1"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    const nlohmann::json start = s.WaitFor(Playing);
    ASSERT_EQ(start["level"], 1) << start.dump();
    const auto [x, y] = CellAt(start, 1, 1);
    const int cell = start["window"]["cell"].get<int>();
    ASSERT_GT(cell, 10) << start.dump();
    ASSERT_GE(x, 0) << start.dump();

    s.Drag(x, y, x, y + cell);  // window y grows downwards: a swipe down
    const nlohmann::json end =
        s.WaitFor([](const nlohmann::json& j) { return j["currentMove"] == 1 && j["stars"] == 3; });
    EXPECT_EQ(end["currentMove"], 1) << end.dump();
    EXPECT_EQ(end["stars"], 3) << end.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

// Level 70 as shipped: (0, 3) left parks a crystal in the left border column, (-1, 0) right drags
// it back onto the board from the border cell, and (2, 1) down clears the board.
TEST(WindowDrag, ABlockParkedInTheBorderColumnIsDraggedBackAndTheLevelWon) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("parking");
    std::string why;
    ASSERT_TRUE(s.StorePrefs({{"isRateUs", 1}, {"maxOpenLevel", 70}}, why)) << why;
    Options options;
    options.args = {"--level", "70"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    nlohmann::json state = s.WaitFor(Playing);
    ASSERT_EQ(state["level"], 70) << state.dump();
    const int cell = state["window"]["cell"].get<int>();
    struct Drag {
        int x, y, dx, dy;  // dy in window points: down is +1
    };
    int moves = 0;
    for (const Drag d : {Drag{0, 3, -1, 0}, Drag{-1, 0, 1, 0}, Drag{2, 1, 0, 1}}) {
        const auto [x, y] = CellAt(state, d.x, d.y);
        ASSERT_GE(x, 0) << "no cell (" << d.x << ", " << d.y << ") in " << state.dump();
        s.Drag(x, y, x + d.dx * cell, y + d.dy * cell);
        ++moves;
        state = s.WaitFor([&](const nlohmann::json& j) { return j["currentMove"] == moves && j["still"] == true; });
        ASSERT_EQ(state["currentMove"], moves) << state.dump();
        if (moves == 1) {
            EXPECT_EQ(state["board"][3].get<std::string>().substr(0, 2), "10") << "parked: " << state.dump();
        }
    }
    EXPECT_EQ(state["stars"], 3) << state.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

// A click whose pointer slips a little is no swipe: the block stays and no move is counted.
TEST(WindowDrag, ADragOfFifteenPixelsIsNoMove) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("shortdrag");
    std::string why;
    Options options;
    options.args = {"--level", "1"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    const nlohmann::json start = s.WaitFor(Playing);
    const auto [x, y] = CellAt(start, 1, 1);
    ASSERT_GE(x, 0) << start.dump();
    ASSERT_GT(start["window"]["cell"].get<int>(), 60) << "15 px must be under a quarter of a cell";

    s.Drag(x, y, x, y + 15, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const nlohmann::json after = s.State();
    EXPECT_EQ(after["currentMove"], 0) << after.dump();
    EXPECT_EQ(after["board"], start["board"]) << after.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

}  // namespace
}  // namespace Quillmoor::WindowTest
