// The endless-mode panel on the map: locked until the last level is won, then it draws a run of
// consecutive levels of one pack (or resumes the stored one) and its start button plays them.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Engine

class LevelButton;

class EndlessMode : public Engine::Component, public Engine::IPointerClickHandler {
public:
    Engine::Ref<Engine::Text> numberLevelsText;
    Engine::Ref<Engine::Button> butStart;
    Engine::Ref<Engine::Image> lamp1, lamp2;
    Engine::Ref<Engine::Image> shortMap;
    int numbersLevel = 0;
    std::vector<Engine::Ref<LevelButton>> massButtons;
    static inline Engine::Ref<EndlessMode> controller;
    // The locked look: the hint under the disabled start button.
    Engine::Ref<Engine::GameObject> lockedLabel;

    void ActivateButton();
    void LoadLevels();
    void Click();
    // A press on the start button while it is off: it shakes and the map says what unlocks it.
    void OnPointerClick(const Engine::PointerEventData& data) override;
    // The start button's looks while locked and once the run may be played.
    static constexpr const char* LockedSprite = "Sprites/UI/ButtonOff";
    static constexpr const char* OpenSprite = "Sprites/UI/Button";

    // The map section a level number falls in: L / 30 + 1.
    static int MapId(int numberLevel) { return numberLevel / 30 + 1; }

protected:
    void Awake() override;
    void Start() override;
};
