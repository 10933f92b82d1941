// CPU of one frame of a screen left alone, drawn by the window's renderer into an offscreen
// surface on the virtual clock: the world's step, the frame's draw list, finding what changed
// and drawing it. The map and the game screen at level 235, with motion and with reduced motion
// (a settled screen with reduced motion draws nothing: what is left is the step and the list).
#include <benchmark/benchmark.h>

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "game/screens/GameScene.h"
#include "harness/ScenarioRunner.h"

namespace {

struct Screen {
    Engine::HeadlessHost host{Options()};
    Engine::HeadlessMixer mixer{host.world(), host.resources()};
    Engine::SdlOffscreen target{540, 960};
    std::unique_ptr<Engine::SdlText> text;
    std::unique_ptr<Engine::SdlRenderer> renderer;

    static Engine::HeadlessHost::Options Options() {
        Engine::HeadlessHost::Options o;
        o.screenWidth = 540;
        o.screenHeight = 960;
        return o;
    }
    explicit Screen(const std::string& scriptText) {
        TTF_Init();
        host.runtime().mixer = &mixer;
        RegisterGameContent(host.world());
        if (auto font = Engine::SdlText::FindDefaultFont())
            text = std::make_unique<Engine::SdlText>(target.renderer(), *font);
        renderer = std::make_unique<Engine::SdlRenderer>(target.renderer(), host.resources(), text.get());
        host.world().SetRenderer(renderer.get());
        Quillmoor::Scenario::Driver d;
        d.world = &host.world();
        d.log = &host.log();
        d.mixer = &mixer;
        d.stepFrame = [this] { host.StepFrame(); };
        std::string error;
        auto script = Quillmoor::Scenario::ParseScript(scriptText, ".", error);
        std::ostringstream out, err;
        Quillmoor::Scenario::Runner runner(d, out, err);
        if (!script || !runner.Setup(*script)) {
            std::fprintf(stderr, "bench script failed: %s %s\n", error.c_str(), err.str().c_str());
            std::abort();
        }
        host.StepSeconds(4);
        host.log().TakeCaptured();
    }
    ~Screen() {
        host.world().SetRenderer(nullptr);
        renderer.reset();
        text.reset();
    }
};

std::string ScriptFor(bool map, bool reduced) {
    const std::string prefs = std::string(R"("prefs": {"maxOpenLevel": 235, "lastOpenLevel": 234)") +
                              (reduced ? R"(, "reducedMotion": 1})" : "}");
    return "{" + prefs + (map ? R"(, "start": {"scene": "Map"})" : R"(, "start": {"level": 235})") +
           R"(, "steps": []})";
}

void BM_StandingStillFrame(benchmark::State& state) {
    const bool map = state.range(0) != 0, reduced = state.range(1) != 0;
    Screen screen(ScriptFor(map, reduced));
    long long drawn = 0;
    for (auto _ : state) {
        screen.host.StepFrame();
        drawn += screen.renderer->drewFrame() ? 1 : 0;
    }
    state.counters["drawn_share"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(map ? "map at 235" : "game screen of 235") + (reduced ? ", reduced motion" : ""));
}
BENCHMARK(BM_StandingStillFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The frame's draw list alone, as the renderer collects it.
void BM_StandingStillDrawList(benchmark::State& state) {
    Screen screen(ScriptFor(state.range(0) != 0, true));
    // Kept from frame to frame, as the renderer keeps them.
    std::vector<Engine::DrawItem> items;
    std::vector<Engine::UiDrawItem> ui;
    for (auto _ : state) {
        Engine::SdlRenderer::FrameItems(screen.host.world(), items, ui);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetLabel(state.range(0) != 0 ? "map at 235" : "game screen of 235");
}
BENCHMARK(BM_StandingStillDrawList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
