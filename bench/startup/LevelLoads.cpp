// Memory over many level loads in one process with the real window: N loads (100 unless given),
// each through the scene flow and played to a still board, resident memory read after the first
// load and after the last. "same" loads level 1 every time, which shows what a load leaves
// behind; "walk" loads levels 1 to N, which also fills the picture cache with every pack's art
// at every board size. A third argument names a folder for the picture cache's files, as the game
// keeps them (pictures made ahead then go there). Prints one line of figures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/RecordingAndroidBridge.h"
#include "engine/platform/Resources.h"
#include "game/screens/GameScene.h"
#include "harness/ScenarioRunner.h"

using namespace Engine;

namespace {

// A line of /proc/self/status in KiB: resident set size now (VmRSS) or its peak so far (VmHWM).
long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::size_t n = std::strlen(field);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, field) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
    return -1;
}
long RssKiB() { return StatusKiB("VmRSS:"); }

}  // namespace

int main(int argc, char** argv) {
    const int loads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const bool walk = argc > 2 && std::string(argv[2]) == "walk";
    Log log;
    log.SetMinimumEchoLevel(LogLevel::Warning);
    Runtime runtime;
    runtime.log = &log;
    ScopedRuntime scope(runtime);
    Random random(1);
    runtime.random = &random;
    Resources resources(Resources::FindAssetsRoot());
    runtime.resources = &resources;
    MemoryPreferenceStore prefs;
    runtime.prefs = &prefs;
    RecordingAndroidBridge bridge;
    runtime.bridge = &bridge;
    Application app;
    runtime.app = &app;
    World world;
    runtime.world = &world;
    SdlHost::Options options;
    if (argc > 3) options.pictureCache = argv[3];
    SdlHost host(world, app, resources, options);
    if (!host.ok()) {
        std::cerr << host.error() << "\n";
        return 1;
    }
    // The simulated mixer: the figures are the window's and the game's, not the sound device's.
    HeadlessMixer mixer(world, resources);
    runtime.mixer = &mixer;
    RegisterGameContent(world);

    Quillmoor::Scenario::Driver driver;
    driver.world = &world;
    driver.log = &log;
    driver.mixer = &mixer;
    driver.stepFrame = [&] { host.Frame(25000); };
    std::ostringstream out, err;
    Quillmoor::Scenario::Runner runner(driver, out, err);
    long first = 0, peak = 0, last = 0, firstHwm = 0;
    std::size_t firstCache = 0;
    for (int n = 1; n <= loads; ++n) {
        Quillmoor::Scenario::Script script;
        script.startLevel = walk ? n : 1;
        script.steps.push_back({});  // still
        script.steps.back().kind = Quillmoor::Scenario::Step::Kind::Still;
        if (!runner.Setup(script) || runner.Run(script) != 0) {
            std::cerr << "level " << n << ": " << err.str() << "\n";
            return 1;
        }
        mixer.TakePlayedEffects();
        last = RssKiB();
        if (n == 1) {
            first = last;
            firstHwm = StatusKiB("VmHWM:");
            firstCache = host.drawer()->textures().bytes();
        }
        peak = std::max(peak, last);
    }
    const long cacheGrowth = static_cast<long>((host.drawer()->textures().bytes() - firstCache) / 1024);
    std::printf(
        "level loads (%s): %d, rss after the first %ld KiB, after the last %ld KiB (%+.1f%%), peak %ld KiB; "
        "picture cache grew %ld KiB, the rest %+.1f%%; renderer %s\n"
        "  process peak after the first %ld KiB, after the last %ld KiB (%.2fx)\n",
        walk ? "levels 1 to N" : "level 1 each time", loads, first, last,
        100.0 * static_cast<double>(last - first) / static_cast<double>(first), peak, cacheGrowth,
        100.0 * static_cast<double>(last - first - cacheGrowth) / static_cast<double>(first),
        host.rendererName().c_str(), firstHwm, StatusKiB("VmHWM:"),
        static_cast<double>(StatusKiB("VmHWM:")) / static_cast<double>(firstHwm));
    return 0;
}
