// quillmoor-scenario [--data-dir DIR] SCRIPT.json: runs a scenario script on the headless host at
// 40 frames a second and prints its dumps. Without --data-dir the progress lives in memory; with
// it, in that folder's store file, as the game keeps it.
#include <fstream>
#include <memory>
#include <optional>
#include <iostream>
#include <sstream>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "game/screens/GameScene.h"
#include "harness/ScenarioRunner.h"

// Exits with 2 for wrong arguments, 1 when the script cannot be read, parsed or set up, and
// otherwise with what the runner returns.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> dataDir;
    // The flag counts only as the first of exactly three arguments. An empty DIR leaves all three
    // in place, so the next check answers with the usage text.
    if (args.size() == 3 && args[0] == "--data-dir" && !args[1].empty()) {
        dataDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // The size is tested first, so args[0] is not touched when there are no arguments. A lone
    // "--help" prints the same text but exits with 0.
    if (args.size() != 1 || args[0] == "--help") {
        std::cerr << "usage: quillmoor-scenario [--data-dir DIR] SCRIPT.json\n";
        return args.size() == 1 ? 0 : 2;
    }
    const std::filesystem::path path = args[0];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "script: cannot read " << path.string() << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = Quillmoor::Scenario::ParseScript(text.str(), path.parent_path(), error);
    if (!script) {
        std::cerr << error << "\n";
        return 1;
    }

    Engine::HeadlessHost::Options options;
    // The host is built from these options, so the script has to be parsed before there is a host.
    options.seed = script->seed;
    Engine::HeadlessHost host(options);
    if (dataDir) {
        host.SetPrefs(std::make_unique<Engine::SqlitePreferenceStore>(Engine::SqlitePreferenceStore::FileIn(*dataDir)));
    }
    Engine::HeadlessMixer mixer(host.world(), host.resources());
    // The runtime keeps a plain pointer to this local; it stays valid through the run because both
    // live until main returns.
    host.runtime().mixer = &mixer;
    RegisterGameContent(host.world());

    Quillmoor::Scenario::Driver driver;
    driver.world = &host.world();
    driver.log = &host.log();
    driver.mixer = &mixer;
    driver.stepFrame = [&host] { host.StepFrame(); };
    Quillmoor::Scenario::Runner runner(driver, std::cout, std::cerr);
    if (!runner.Setup(*script)) return 1;
    return runner.Run(*script);
}
