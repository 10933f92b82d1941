// The settings dialog of the title screen and of the pause dialog: music and effects volumes,
// the sound switch, reduced motion, the language, full screen and the reset of progress (behind
// a confirmation). Every change is stored at once and applied while the dialog is open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class Selectable;
class Slider;
class Text;
class Transform;
}  // namespace Engine

class UIPlayerSettings : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> panel;
    Engine::Ref<Engine::Slider> musicSlider, effectsSlider;
    Engine::Ref<Engine::Text> musicText, effectsText, soundText, motionText, languageText, fullScreenText;
    Engine::Ref<Engine::GameObject> fullScreenButton;
    Engine::Ref<Engine::GameObject> resetConfirm, resetConfirmPanel;
    Engine::Ref<Engine::GameObject> resetButton, resetCancelButton;
    // The screen's own sound switch, so that its picture follows (the pause dialog's).
    std::function<void()> onSoundSwitched;
    // After the dialog has closed.
    std::function<void()> onClosed;

    // The index's language names in its order, each with the name it has in its own language.
    static const std::vector<std::pair<std::string, std::string>>& Languages();

    void Open();
    void Close();
    bool IsOpen() const;
    bool IsConfirmOpen() const;
    // Opening or closing is under way.
    bool IsAnimating() const { return busy_; }
    // The back key: closes the confirmation if it is open, else the dialog.
    void Back();

    void MusicChanged(float value);
    void EffectsChanged(float value);
    void SoundClick();
    void ReducedMotionClick();
    void NextLanguageClick();
    void PreviousLanguageClick();
    void FullScreenClick();
    void ResetProgressClick();
    void ConfirmResetClick();
    void CancelResetClick();

    // Shows the stored values.
    void Refresh();

    // Builds the dialog ("SettingsDialog") and its confirmation ("ResetConfirmDialog") on `parent`.
    static UIPlayerSettings& Build(Engine::Transform* parent);

private:
    void SwitchLanguage(int step);
    static void Focus(Engine::GameObject* control);
    // What had keyboard focus when the dialog opened (the settings button), given back on close.
    Engine::Ref<Engine::Selectable> returnFocus_;
    bool busy_ = false;
};
