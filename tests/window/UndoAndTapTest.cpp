// Undo and tap-tap play in the real window: every key that undoes and the HUD's button take the
// board back, and two taps make the same move as the drag.
#include <gtest/gtest.h>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

// Level 9 as shipped opens with a swipe right of cell (2, 0).
TEST(WindowUndoAndTap, EachUndoKeyAndTheButtonTakeTheMoveBackAndTwoTapsMakeIt) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("undo-tap");
    std::string why;
    Options options;
    options.args = {"--level", "9"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    const nlohmann::json start =
        s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Game" && j["input"] == true; });
    const auto [x, y] = CellAt(start, 2, 0);
    const auto [nx, ny] = CellAt(start, 3, 0);
    ASSERT_GE(x, 0) << start.dump();
    auto moved = [](const nlohmann::json& j) { return j["currentMove"] == 1 && j["input"] == true; };
    auto back = [&](const nlohmann::json& j) {
        return j["currentMove"] == 0 && j["board"] == start["board"] && j["input"] == true;
    };

    for (const std::string key : {"ctrl+z", "u", "BackSpace", "button"}) {
        SCOPED_TRACE(key);
        s.Drag(x, y, nx, ny);
        nlohmann::json state = s.WaitFor(moved);
        ASSERT_EQ(state["currentMove"], 1) << state.dump();
        EXPECT_NE(state["board"], start["board"]);
        if (key == "button") {
            const auto& b = state["window"]["buttons"]["UndoButton"];
            s.Click(b[0].get<int>(), b[1].get<int>());
        } else {
            s.Keys({key});
        }
        state = s.WaitFor(back);
        EXPECT_EQ(state["currentMove"], 0) << state.dump();
        EXPECT_EQ(state["board"], start["board"]);
    }

    // Tap the block, tap its right neighbour: the same move. A tap on the picked block lets go.
    // Each tap waits for the one before, as a player's taps are apart in time.
    auto picked = [](const nlohmann::json& j) { return j["picked"] == nlohmann::json::array({2, 0}); };
    s.Click(x, y);
    nlohmann::json state = s.WaitFor(picked);
    EXPECT_TRUE(picked(state)) << state.dump();
    s.Click(x, y);
    state = s.WaitFor([](const nlohmann::json& j) { return j["picked"].empty(); });
    EXPECT_TRUE(state["picked"].empty()) << state.dump();
    EXPECT_EQ(state["currentMove"], 0);
    s.Click(x, y);
    state = s.WaitFor(picked);
    EXPECT_TRUE(picked(state)) << state.dump();
    s.Click(nx, ny);
    state = s.WaitFor(moved);
    EXPECT_EQ(state["currentMove"], 1) << state.dump();
    EXPECT_TRUE(state["picked"].empty());
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

}  // namespace
}  // namespace Quillmoor::WindowTest
