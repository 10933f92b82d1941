// A hint from the board as it stands, in the real window: after a move off the reference the hint
// button and its confirmation show the search's move with the finger and what it earns, and the
// move shown is one the board takes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/window/WindowSession.h"

namespace Quillmoor::WindowTest {
namespace {

void ClickButton(Session& s, const nlohmann::json& state, const std::string& name) {
    const auto& b = state["window"]["buttons"][name];
    ASSERT_TRUE(b.is_array()) << name << " not on screen: " << state.dump();
    s.Click(b[0].get<int>(), b[1].get<int>());
}

// Level 9 as shipped: its reference opens with (1, 0) right; (0, 0) left into the border leaves it.
TEST(WindowHint, OffTheReferenceTheFingerShowsTheSearchsMove) {
    if (auto why = Session::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    Session s("hint");
    std::string why;
    Options options;
    options.args = {"--level", "9", "--lang", "en"};
    ASSERT_TRUE(s.Start(options, why)) << why;
    nlohmann::json state =
        s.WaitFor([](const nlohmann::json& j) { return j["scene"] == "Game" && j["input"] == true; });
    const auto [x, y] = CellAt(state, 0, 0);
    const auto [bx, by] = CellAt(state, -1, 0);
    ASSERT_GE(x, 0) << state.dump();
    s.Drag(x, y, bx, by);
    state = s.WaitFor([](const nlohmann::json& j) { return j["currentMove"] == 1 && j["still"] == true; });
    ASSERT_EQ(state["currentMove"], 1) << state.dump();

    ClickButton(s, state, "HintButton");
    state = s.WaitFor([](const nlohmann::json& j) {
        return !j["dialogs"].empty() && j["dialogs"][0] == "HintOfferDialog" &&
               j["window"]["buttons"].contains("HintConfirmButton");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the pop-up's 0.3 s
    ClickButton(s, s.State(), "HintConfirmButton");
    state = s.WaitFor([](const nlohmann::json& j) { return !j["hint"].empty(); });
    ASSERT_FALSE(state["hint"].empty()) << state.dump();
    EXPECT_EQ(state["currentMove"], 1) << "no restart";
    EXPECT_EQ(state["banner"], "Best from here: 3 more moves, 1 star") << state.dump();

    // The finger's move, dragged, is taken by the board.
    const auto from = CellAt(state, state["hint"][0][0], state["hint"][0][1]);
    const auto to = CellAt(state, state["hint"][1][0], state["hint"][1][1]);
    s.Drag(from.first, from.second, to.first, to.second);
    // The banner is judged at the rest after the move, a frame or more after input opens.
    state = s.WaitFor([](const nlohmann::json& j) { return j["currentMove"] == 2 && j["still"] == true; });
    EXPECT_EQ(state["currentMove"], 2) << state.dump();
    EXPECT_EQ(state["banner"], "Best from here: 2 more moves, 1 star") << state.dump();
    EXPECT_EQ(s.Quit(), 0) << s.Output();
}

}  // namespace
}  // namespace Quillmoor::WindowTest
