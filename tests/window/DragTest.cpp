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
