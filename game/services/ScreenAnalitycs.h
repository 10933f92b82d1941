// Reports its screen to the analytics facade each time its object becomes enabled.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.h"

class ScreenAnalitycs : public Engine::Component {
public:
    enum class ETypeScreen { Main = 0, Map = 1, Game = 2 };

    ETypeScreen screen = ETypeScreen::Main;
    std::array<std::string, 3> screensID = {"MainMenu", "SelectLevel", "Level_"};

    // The name reported: the game screen's carries the selected level number.
    std::string ScreenName() const;

protected:
    void OnEnable() override;
};
