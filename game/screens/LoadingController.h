// A screen's loading overlay: the loading panel and a full-screen fade image above it. Screens
// hide their start and their exit behind its fades, and restarts behind its dip to black.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class Image;
}

namespace Quillmoor::View {
class LoadingPanelView;
}

namespace Quillmoor::Controllers {

class LoadingController : public Engine::Component {
public:
    using Callback = std::function<void()>;
    static inline const Engine::Color ClearColor = {0, 0, 0, 0};

    float fadeAnimationDuration = 0.3f;
    Engine::Ref<View::LoadingPanelView> loadingPanelView;
    Engine::Ref<Engine::Image> fadeImage;

    void FadeInLoadingView(Callback onComplete, bool animated);
    void FadeOutLoadingView(Callback onComplete, bool animated);
    // A dip to black with the panel hidden: onFadeOut while black, onComplete at the end.
    void FlickAnimation(Callback onFadeOut, Callback onComplete);
    void ShowLoadingPanelView();
    bool IsLoadingPanelShown() const;
    // An animated fade or a dip is under way.
    bool IsFading() const { return fades_ > 0; }

private:
    void FadeLoadingView(bool fadeIn, Callback onComplete, bool animated);
    void SetPanelShown(bool shown);
    // Tweens the fade image's alpha; `then` runs when it is there.
    void FadeTo(float alpha, bool easeIn, Callback then);

    int fades_ = 0;
};

}  // namespace Quillmoor::Controllers

// The game controller's fields name the overlay without its namespace.
using Quillmoor::Controllers::LoadingController;
