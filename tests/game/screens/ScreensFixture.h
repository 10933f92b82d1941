// A headless game with every scene registered, driven through the scenario runner, for the tests
// of the title screen, the map, endless mode and the testers' panel.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/screens/LoadingController.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/board/Parcer.h"
#include "game/play/GameController.h"
#include "game/screens/GameScene.h"
#include "game/screens/LevelButton.h"
#include "game/screens/MainController.h"
#include "game/screens/MapController.h"
#include "harness/ScenarioRunner.h"

namespace ScreensTest {

class Game {
public:
    explicit Game(std::unique_ptr<Engine::PreferenceStore> store = nullptr) : mixer_(host.world(), host.resources()) {
        Quillmoor::Utils::LocalizedStringHelper::ResetInstance();
        MainController::isFirstStart = true;
        GameController::numberLevel = 1;
        GameController::isInputAll = true;
        if (store) host.SetPrefs(std::move(store));
        host.runtime().mixer = &mixer_;
        RegisterGameContent(host.world());
        driver_.world = &host.world();
        driver_.log = &host.log();
        driver_.mixer = &mixer_;
        driver_.stepFrame = [this] { host.StepFrame(); };
    }
    ~Game() { Quillmoor::Utils::LocalizedStringHelper::ResetInstance(); }

    // Runs a script's text; fails the test on a fault. Returns the dumps.
    std::vector<nlohmann::json> Run(const std::string& scriptText) {
        std::string error;
        auto script = Quillmoor::Scenario::ParseScript(scriptText, ".", error);
        EXPECT_TRUE(script) << error;
        if (!script) return {};
        std::ostringstream out, err;
        Quillmoor::Scenario::Runner runner(driver_, out, err);
        if (!started_) {
            EXPECT_TRUE(runner.Setup(*script)) << err.str();
            started_ = true;
        }
        EXPECT_EQ(runner.Run(*script), 0) << err.str();
        std::vector<nlohmann::json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(nlohmann::json::parse(line));
        return dumps;
    }
    std::string Scene() { return host.world().activeScene().name(); }
    MapController* Map() const { return MapController::map.Get(); }

    Engine::HeadlessHost host;

private:
    Engine::HeadlessMixer mixer_;
    Quillmoor::Scenario::Driver driver_;
    bool started_ = false;
};

// The swipes of a level's reference solution, each followed by a wait for a still board, as
// script steps ("[...]" without the brackets).
inline std::string SolutionSteps(int level) {
    auto model = Parcer::Instance().LoadModels(level);
    EXPECT_TRUE(model) << "level " << level;
    std::string steps;
    if (!model) return steps;
    for (const auto& s : model->solutions)
        steps += std::string(steps.empty() ? "" : ", ") + "{\"swipe\": [" + std::to_string(s.x) + ", " +
                 std::to_string(s.y) + ", \"" + s.direction + "\"]}, {\"still\": true}";
    return steps;
}

// The map's buttons as text, one character a level: '-' locked, else the stars shown.
inline std::string ButtonStates(const MapController& map) {
    std::string s;
    for (const auto& ref : map.placesForLevel) {
        const LevelButton* b = ref.Get();
        s += b == nullptr ? '?' : !b->IsOpen() ? '-' : static_cast<char>('0' + b->NumberStar);
    }
    return s;
}

}  // namespace ScreensTest
