// quillmoor-scenario SCRIPT.json: runs a scenario script on the headless host at 40 frames a
// second and prints its dumps.
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "game/screens/GameScene.h"
#include "harness/ScenarioRunner.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: quillmoor-scenario SCRIPT.json\n";
        return argc == 2 ? 0 : 2;
    }
    const std::filesystem::path path = argv[1];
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
    options.seed = script->seed;
    Engine::HeadlessHost host(options);
    Engine::HeadlessMixer mixer(host.world(), host.resources());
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
