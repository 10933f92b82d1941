// The win dialog: its star images show the stars the win recorded.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class UIWin : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::GameObject>> stars;

    void UpdateStars(int countStars) {
        for (std::size_t i = 0; i < stars.size(); ++i)
            if (Engine::GameObject* s = stars[i].Get()) s->SetActive(static_cast<int>(i) < countStars);
    }
};
