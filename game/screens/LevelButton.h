// One level on the map: its number, whether it may be played and the stars it shows. The
// template ("LevelButton") is built locked; an open level clears the locked look.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"

namespace Engine {
class Button;
class GameObject;
class World;
}  // namespace Engine

class LevelButton : public Engine::Component, public Engine::IPointerClickHandler {
public:
    static constexpr const char* TemplateName = "LevelButton";

    Engine::Ref<Engine::Button> _button;
    int numberLevel = 0;
    bool _isOpen = false;
    // Star marks under one holder object.
    std::vector<Engine::Ref<Engine::GameObject>> stars;
    int NumberStar = 0;
    // The locked look: a padlock over the button.
    Engine::Ref<Engine::GameObject> lockMark;

    bool IsOpen() const { return _isOpen; }
    void SetIsOpen(bool value);

    void UpdateStars(int countStars);
    void PlayLevelClick();
    // A press on a locked pin (its button is off, so the press comes here): the pin shakes and
    // the map says which level opens it.
    void OnPointerClick(const Engine::PointerEventData& data) override;
    void LockedClick();

    // Registers the level-button template with a world (once).
    static void RegisterTemplate(Engine::World& world);
};
