/*
 * Starts an asynchronous load of "Main" and, once a frame until it is done, copies its progress to
 * the bar and the percentage.
 */
#include "game/screens/SplashScreenController.h"

#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace Engine;

void SplashScreenController::Start() { StartCoroutine(LoadMain()); }

void SplashScreenController::ShowProgress(float progress) {
    Slider* slider = loadingProgress.Get();
    if (slider == nullptr) return;
    // A progress of 0.45 gives 0.5, read back from the slider as "50%"; 0.9 fills the bar.
    slider->SetValue(progress / 0.9f);
    if (Text* text = loadingValueText.Get()) text->text = std::to_string(static_cast<int>(slider->value() * 100)) + "%";
}

Routine SplashScreenController::LoadMain() {
    auto op = world().LoadSceneAsync("Main");
    if (!op) co_return;
    while (!op->isDone) {
        ShowProgress(op->progress);
        co_await NextFrame{};
    }
}
