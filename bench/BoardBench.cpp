// CPU per frame of the settle loop and the blocks on the largest board, and how much faster
// than real time the headless host plays a level out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "game/play/GameController.h"
#include "game/screens/GameScene.h"
#include "harness/ScenarioRunner.h"

namespace {

struct Game {
    Engine::HeadlessHost host;
    Engine::HeadlessMixer mixer{host.world(), host.resources()};
    std::ostringstream out, err;
    Quillmoor::Scenario::Runner runner{Driver(), out, err};

    Game() {
        host.runtime().mixer = &mixer;
        RegisterGameContent(host.world());
    }
    Quillmoor::Scenario::Driver Driver() {
        Quillmoor::Scenario::Driver d;
        d.world = &host.world();
        d.log = &host.log();
        d.mixer = &mixer;
        d.stepFrame = [this] { host.StepFrame(); };
        return d;
    }
    void Start(const std::string& level) {
        Quillmoor::Scenario::Script s;
        s.levels[7] = level;
        s.startLevel = 7;
        runner.Setup(s);
        Run({nlohmann::json{{"still", true}}});
    }
    void Run(const std::vector<nlohmann::json>& list) {
        nlohmann::json steps = nlohmann::json::array();
        for (const auto& step : list) steps.push_back(step);
        std::string error;
        auto script = Quillmoor::Scenario::ParseScript(nlohmann::json{{"steps", steps}}.dump(), ".", error);
        if (!script || runner.Run(*script) != 0) {
            std::fprintf(stderr, "bench script failed: %s %s\n", error.c_str(), err.str().c_str());
            std::abort();
        }
        host.log().TakeCaptured();
    }
};

// 8 columns by 10 rows of a repeating pattern with no three alike in a line, so moves shuffle it
// without clearing it.
std::string LargestBoard() {
    nlohmann::json j;
    j["size"] = {{"x", 8}, {"y", 10}};
    j["level_info"] = {{"pack_id", 8}, {"level_id", 7}, {"isTutorial", false}};
    j["solution"] = nlohmann::json::array();
    j["board"] = nlohmann::json::array();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            j["board"].push_back(
                {{"x", x},
                 {"y", y},
                 {"type", Quillmoor::Model::ElementName(static_cast<Quillmoor::Model::Element>((x * 3 + y * 2) % 7))}});
    return j.dump();
}

void BM_SettleLoopFrame(benchmark::State& state) {
    Game game;
    game.Start(LargestBoard());
    long long frames = 0;
    int flip = 0;
    for (auto _ : state) {
        // Keep the level from being lost: this board has no reference solution.
        GameController::instance->currentMove = 0;
        const long long before = game.host.world().frameCount();
        // Exchange two neighbours back and forth: a move, its animation and the loop's checks.
        game.Run(
            {nlohmann::json{{"swipe", {3, 4, flip++ % 2 == 0 ? "right" : "left"}}}, nlohmann::json{{"still", true}}});
        frames += game.host.world().frameCount() - before;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SettleLoopFrame)->Unit(benchmark::kMicrosecond);

void BM_IdleBoardFrame(benchmark::State& state) {
    Game game;
    game.Start(LargestBoard());
    for (auto _ : state) game.host.StepFrame();
}
BENCHMARK(BM_IdleBoardFrame)->Unit(benchmark::kMicrosecond);

// A level cleared in four moves with cascades, played out on the virtual clock.
void BM_HeadlessPlaySpeed(benchmark::State& state) {
    const std::string level = R"({"size":{"x":4,"y":4},"level_info":{"pack_id":1,"level_id":7,"isTutorial":false},
      "solution":[],"board":[
      {"x":0,"y":0,"type":"Fire"},{"x":1,"y":0,"type":"Water"},{"x":2,"y":0,"type":"Fire"},{"x":3,"y":0,"type":"Fire"},
      {"x":0,"y":1,"type":"Water"},{"x":1,"y":1,"type":"Fire"},{"x":2,"y":1,"type":"Water"},
      {"x":1,"y":2,"type":"Water"}]})";
    double virtualSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        Game game;
        const auto t0 = std::chrono::steady_clock::now();
        const double v0 = game.host.time();
        game.Start(level);
        const nlohmann::json still{{"still", true}};
        game.Run({nlohmann::json{{"swipe", {1, 0, "left"}}}, still, nlohmann::json{{"swipe", {1, 1, "right"}}}, still,
                  nlohmann::json{{"swipe", {1, 0, "right"}}}, still});
        virtualSeconds += game.host.time() - v0;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["virtual_s"] = virtualSeconds / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = wallSeconds > 0 ? virtualSeconds / wallSeconds : 0;
}
BENCHMARK(BM_HeadlessPlaySpeed)->Unit(benchmark::kMillisecond);

}  // namespace
