// A played session, recorded as a scenario script, replays to the same end state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/Camera.h"
#include "tests/support/BoardFixture.h"
#include "harness/SessionRecorder.h"

using namespace QmTest;
using namespace Quillmoor::Scenario;

namespace {

constexpr std::int64_t kNoon = 638'000'000'000'000'000;

// A gesture as a player makes it: a slow drag over ten frames, not the runner's own swipe.
void SlowDrag(BoardFixture& f, int x, int y, int dx, int dy) {
    GameController& gc = f.controller();
    Block* block = gc.arrayObjects.at(x + gc.countLR, y);
    Engine::Camera* cam = Engine::Camera::main();
    const Engine::Vec2 from = cam->WorldToScreenPoint(block->transform().position());
    const float cell = gc.CellPitch() * gc.gridObjects->lossyScale().x * cam->PixelsPerUnit();
    f.host.PointerDown(from);
    f.host.StepFrame();
    for (int i = 1; i <= 10; ++i) {
        f.host.PointerMove(from + Engine::Vec2{static_cast<float>(dx), static_cast<float>(dy)} *
                                      (cell * static_cast<float>(i) / 10));
        f.host.StepFrame();
    }
    f.host.PointerUp(from + Engine::Vec2{static_cast<float>(dx), static_cast<float>(dy)} * cell);
    f.host.StepFrame();
}

nlohmann::json Comparable(const nlohmann::json& dump) {
    nlohmann::json out;
    for (const char* key :
         {"t", "scene", "level", "board", "currentMove", "input", "stars", "dialogs", "hint", "prefs"})
        out[key] = dump[key];
    return out;
}

}  // namespace

TEST(SessionRecorder, ARecordedSessionReplaysToTheSameEndState) {
    const auto path = std::filesystem::temp_directory_path() / ("qm-session-" + std::to_string(::getpid()) + ".json");
    Script start;
    start.seed = 5;
    start.startLevel = 147;  // its first reference move clears a run, so the next swipes land in a settle
    start.prefs = {{"isRateUs", 1}, {"maxOpenLevel", 147}};
    start.nowTicks = kNoon;

    nlohmann::json recordedEnd;
    {
        BoardFixture a(start.seed);
        auto recorder = SessionRecorder::Attach(a.host.world(), start, path);
        a.StartScript(start);
        const auto solution = a.controller().modelLevel->solutions;
        ASSERT_TRUE(a.Swipe(solution[0].x, solution[0].y, solution[0].direction));
        a.Wait(0.1);
        ASSERT_TRUE(a.Click("PauseButton"));  // during the settle
        a.Wait(0.7);
        a.Back();  // closes the pause dialog
        ASSERT_TRUE(a.Still());
        auto [dx, dy] = GameController::GetDirection(solution[1].direction);
        SlowDrag(a, solution[1].x, solution[1].y, dx, dy);
        ASSERT_TRUE(a.Still());
        // A press and release without a drag: refused, yet it runs the settle loop once.
        ASSERT_TRUE(a.Swipe(QmTest::Move{solution[1].x, solution[1].y, QmTest::D::None}));
        ASSERT_TRUE(a.Still());
        ASSERT_TRUE(a.Click("RestartButton"));
        ASSERT_TRUE(a.Still());
        ASSERT_TRUE(a.Click("HintButton"));
        a.Wait(0.4);
        ASSERT_TRUE(a.Click("HintConfirmButton"));
        ASSERT_TRUE(a.Still());
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(a.Swipe(solution[static_cast<std::size_t>(i)].x, solution[static_cast<std::size_t>(i)].y,
                                solution[static_cast<std::size_t>(i)].direction));
            a.Wait(0.05 * i);
        }
        a.Wait(1.3);
        ASSERT_TRUE(recorder->Finish());
        recordedEnd = Comparable(a.Dump());
        EXPECT_GT(recordedEnd["currentMove"].get<int>(), 0);
    }

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"none\""), std::string::npos) << "the release without a drag is recorded as one";
    std::string error;
    auto script = ParseScript(text.str(), path.parent_path(), error);
    ASSERT_TRUE(script) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(script->seed, 5u);
    EXPECT_EQ(script->startLevel, 147);
    ASSERT_TRUE(script->nowTicks);
    int swipes = 0, clicks = 0, backs = 0;
    for (const Step& s : script->steps) {
        swipes += s.kind == Step::Kind::Swipe;
        clicks += s.kind == Step::Kind::Click;
        backs += s.kind == Step::Kind::Back;
    }
    // The two quick gestures made while a move was settling never reached the board (input is
    // off then), so they are not part of the session.
    EXPECT_EQ(swipes, 4);
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(backs, 1);

    BoardFixture b(script->seed);
    ASSERT_TRUE(b.runner.Setup(*script));
    ASSERT_EQ(b.runner.Run(*script), 0) << b.err.str();
    std::string lastLine, line;
    std::istringstream lines(b.out.str());
    while (std::getline(lines, line))
        if (!line.empty()) lastLine = line;
    const auto replayed = nlohmann::json::parse(lastLine);
    EXPECT_EQ(replayed["dump"], "end");
    EXPECT_EQ(Comparable(replayed), recordedEnd);
}

// A stored text is whatever the store file held; the recording must still be written whole.
TEST(SessionRecorder, AStoredTextThatIsNotUtf8IsRecordedWithReplacement) {
    const auto path =
        std::filesystem::temp_directory_path() / ("qm-session-bytes-" + std::to_string(::getpid()) + ".json");
    Script start;
    start.seed = 2;
    start.startLevel = 1;
    start.prefs = {{"lastRateUs", std::string("\xff"
                                              "7")},
                   {"maxOpenLevel", 3}};
    {
        BoardFixture a(start.seed);
        auto recorder = SessionRecorder::Attach(a.host.world(), start, path);
        a.StartScript(start);
        ASSERT_TRUE(a.Still());
        ASSERT_TRUE(recorder->Finish());
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    const auto j = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << text.str();
    EXPECT_EQ(j["prefs"]["lastRateUs"],
              "\xef\xbf\xbd"
              "7");
    EXPECT_EQ(j["prefs"]["maxOpenLevel"], 3);
}

// Undos by key, by the HUD's button and from the lose dialog are written as steps and replay to
// the same board, the same moves and the same saved stars.
TEST(SessionRecorder, ASessionWithUndosReplaysToTheSameEndState) {
    const auto path =
        std::filesystem::temp_directory_path() / ("qm-session-undo-" + std::to_string(::getpid()) + ".json");
    Script start;
    start.seed = 3;
    start.startLevel = 145;
    start.prefs = {{"isRateUs", 1}, {"maxOpenLevel", 145}};
    start.nowTicks = kNoon;

    nlohmann::json recordedEnd;
    int undosMade = 0;
    {
        BoardFixture a(start.seed);
        auto recorder = SessionRecorder::Attach(a.host.world(), start, path);
        a.StartScript(start);
        const auto solution = a.controller().modelLevel->solutions;
        const int m = static_cast<int>(solution.size());
        ASSERT_TRUE(a.Swipe(solution[0].x, solution[0].y, solution[0].direction));
        ASSERT_TRUE(a.Still());
        // Off the reference and back, with each of the ways to undo.
        for (Engine::Key key : {Engine::Key::U, Engine::Key::Backspace}) {
            auto [dx, dy] = GameController::GetDirection(solution[1].direction);
            SlowDrag(a, solution[1].x, solution[1].y, -dx, -dy);
            ASSERT_TRUE(a.Still());
            ASSERT_EQ(a.controller().currentMove, 2) << "the move off the reference was not made";
            a.host.Key(key);
            ++undosMade;
            ASSERT_TRUE(a.Still());
        }
        ASSERT_TRUE(a.Swipe(solution[1].x, solution[1].y, solution[1].direction));
        ASSERT_TRUE(a.Still());
        ASSERT_TRUE(a.Click("UndoButton"));
        ASSERT_TRUE(a.Still());
        EXPECT_EQ(a.controller().currentMove, 1);
        for (int i = 1; i < m; ++i) {
            const auto& s = solution[static_cast<std::size_t>(i)];
            ASSERT_TRUE(a.Swipe(s.x, s.y, s.direction));
            ASSERT_TRUE(a.Still());
        }
        a.Wait(0.5);
        ASSERT_TRUE(recorder->Finish());
        recordedEnd = Comparable(a.Dump());
        EXPECT_EQ(recordedEnd["currentMove"], m);
        EXPECT_EQ(recordedEnd["prefs"]["starsLevel_145"], 3) << recordedEnd.dump();
    }

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = ParseScript(text.str(), path.parent_path(), error);
    ASSERT_TRUE(script) << error;
    std::filesystem::remove(path);
    int undos = 0;
    for (const Step& s : script->steps) undos += s.kind == Step::Kind::Undo;
    EXPECT_EQ(undos, undosMade);  // the button's undo is its click

    BoardFixture b(script->seed);
    ASSERT_TRUE(b.runner.Setup(*script));
    ASSERT_EQ(b.runner.Run(*script), 0) << b.err.str();
    std::string lastLine, line;
    std::istringstream lines(b.out.str());
    while (std::getline(lines, line))
        if (!line.empty()) lastLine = line;
    EXPECT_EQ(Comparable(nlohmann::json::parse(lastLine)), recordedEnd);
}
