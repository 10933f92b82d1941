// The splash screen: loads the title screen in the background behind a progress bar.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine

class SplashScreenController : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> loadingProgress;
    Engine::Ref<Engine::Text> loadingValueText;

    // The bar and its percentage for a load progress (0 to 0.9 while loading).
    void ShowProgress(float progress);

protected:
    void Start() override;

private:
    Engine::Routine LoadMain();
};
