/*
 * Picks the sound switch's sprite from the saved setting: 1 shows muted, any other value shows on.
 */
#include "game/play/UISettings.h"

#include "engine/ui/Image.h"
#include "game/progress/LoadSaveManager.h"

void UISettings::UpdateSound() {
    Engine::Image* image = soundImage.Get();
    if (image == nullptr) return;
    const int index = LoadSaveManager::GetInstance().isSounds() == 1 ? 1 : 0;
    image->sprite = sounds[static_cast<std::size_t>(index)];
}
