// Building the level map (240 buttons on their pins, the endless panel, the testers' panel) and
// entering it up to its centred first frame, headless. Goal: under 100 ms of CPU per entry.
#include <benchmark/benchmark.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/World.h"
#include "game/screens/GameScene.h"
#include "game/screens/MapController.h"

namespace {

void BM_EnterMap(benchmark::State& state) {
    Engine::HeadlessHost host;
    RegisterGameContent(host.world());
    // The testers' panel collects the buttons too, as in debug builds.
    host.app().testPanelEnabled = true;
    // Some progress, so that stars and locks are mixed and the centring lands mid-map.
    host.prefs().SetInt("maxOpenLevel", 120);
    host.prefs().SetInt("lastOpenLevel", 100);
    for (int level = 1; level < 120; ++level) host.prefs().SetInt("starsLevel_" + std::to_string(level), 1 + level % 3);
    std::size_t buttons = 0;
    for (auto _ : state) {
        // Leaving the map is not part of entering it: the title screen comes between, untimed.
        state.PauseTiming();
        host.world().LoadScene("Main");
        host.StepFrames(3);
        state.ResumeTiming();
        host.world().LoadScene("Map");
        // The load at the end of this frame, the build at the start of the next, the centring at
        // its end.
        host.StepFrames(3);
        const MapController* map = MapController::map.Get();
        buttons = map != nullptr ? map->placesForLevel.size() : 0;
        benchmark::DoNotOptimize(buttons);
    }
    if (buttons != 240) state.SkipWithError("the map did not place 240 buttons");
    state.counters["objects"] = static_cast<double>(host.world().ObjectCount());
}
BENCHMARK(BM_EnterMap)->Unit(benchmark::kMillisecond);

// Leaving the map in place: one frame of the shown map (the pins near the window, the scroll).
void BM_MapFrame(benchmark::State& state) {
    Engine::HeadlessHost host;
    RegisterGameContent(host.world());
    host.world().LoadScene("Map");
    host.StepFrames(4);
    for (auto _ : state) host.StepFrame();
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
