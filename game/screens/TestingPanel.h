// The testers' panel on the map: type a level number to open its button, or a number from the
// endless start on to set the endless level number. Offered only while its test button is active.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class InputField;
class Text;
}  // namespace Engine

class LevelButton;

class TestingPanel : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> panel;
    Engine::Ref<Engine::InputField> inputField;
    // Highest level first: position p holds level N - p.
    std::vector<Engine::Ref<LevelButton>> massBut;
    Engine::Ref<Engine::GameObject> buttonTest;
    static inline Engine::Ref<TestingPanel> controller;
    // Where an entry the panel cannot use is explained.
    Engine::Ref<Engine::Text> messageText;

    void ActiveTestingPanel();
    void FindLevel();
    void ReadNumberLevel();

    // Whether this build offers the panel: debug builds, and the --test-panel flag.
    static bool Offered();

protected:
    void Awake() override;

private:
    void Refuse(const std::string& key, const std::string& parameter, const std::string& logText);
};
