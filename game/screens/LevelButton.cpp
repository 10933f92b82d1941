/*
 * Builds the map's level pins and answers presses on them. The template lays out a locked pin;
 * MapController copies it, sets numberLevel, then calls SetIsOpen and last UpdateStars, which
 * depends on the flag SetIsOpen stored. A press then takes one of two paths: an open pin's Button
 * runs PlayLevelClick, which records the level and has the map load the game, while a press on a
 * locked pin ends in LockedClick, which leaves the saved progress alone.
 */
#include "game/screens/LevelButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/DrawLayer.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"
#include "game/progress/LoadSaveManager.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/screens/MapController.h"
#include "game/screens/MapNotice.h"
#include "game/screens/ScreenPieces.h"
#include "game/ui/ShakeAnimation.h"

using namespace Engine;
using namespace ScreenPieces;

namespace {
const Sprite kOpenLook{"Sprites/UI/LevelPinOpen", {1, 1}};
const Sprite kLockedLook{"Sprites/UI/LevelPinLocked", {1, 1}};
}  // namespace

// Changes just the flag and the button; the picture, padlock and stars stay as they were until
// UpdateStars runs.
void LevelButton::SetIsOpen(bool value) {
    _isOpen = value;
    if (Button* b = _button.Get()) b->SetEnabled(value);
}

void LevelButton::UpdateStars(int countStars) {
    if (_isOpen) {
        if (Button* b = _button.Get())
            if (Image* img = b->gameObject().GetComponent<Image>()) img->sprite = kOpenLook;
        if (GameObject* lock = lockMark.Get()) lock->SetActive(false);
        // With countStars 2, indices 0 and 1 are shown and index 2 is hidden. Zero hides the whole
        // row, and a count above the row's size shows it all.
        for (std::size_t i = 0; i < stars.size(); ++i)
            if (GameObject* s = stars[i].Get()) s->SetActive(static_cast<int>(i) < countStars);
        // Set for open pins alone, so a locked one keeps its 0. MapController reads it to decide
        // whether endless play is earned.
        NumberStar = countStars;
        return;
    }
    // The holder is reached through its stars, so each pass turns off the same object. This needs
    // the stars to sit in a holder of their own: directly under the pin, they would hide the whole
    // pin.
    for (auto& s : stars)
        if (GameObject* star = s.Get())
            if (Transform* holder = star->transform().parent()) holder->gameObject().SetActive(false);
}

void LevelButton::PlayLevelClick() {
    if (!_isOpen) return;
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
    // The level and the normal mode are recorded before LoadGame, which may start the scene change
    // at once when there is no overlay to fade.
    GameController::numberLevel = numberLevel;
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    store.SetLastOpenLevel(numberLevel);
    store.SetIsEndless(0);
    if (MapController* map = MapController::map.Get()) map->LoadGame();
}

void LevelButton::OnPointerClick(const PointerEventData&) {
    if (!_isOpen) LockedClick();
}

void LevelButton::LockedClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Refuse);
    if (Button* b = _button.Get())
        if (auto* shake = b->gameObject().GetComponent<Quillmoor::Models::Animations::ShakeAnimation>()) shake->Shake();
    // Winning the level before opens this one.
    if (auto* notice = world().FindObjectOfType<Quillmoor::Controllers::MapNotice>()) {
        auto& strings = Quillmoor::Utils::LocalizedStringHelper::Instance();
        // Levels open in order, so a press on locked pin 7 names level 6.
        notice->Show(Quillmoor::Utils::LocalizedStringHelper::Format(strings.LocalizedString("Map.PinLocked", ""),
                                                                     std::to_string(numberLevel - 1)));
    }
}

void LevelButton::RegisterTemplate(World& world) {
    if (world.HasTemplate(TemplateName)) return;
    world.RegisterTemplate(TemplateName, [](Transform* parent) -> GameObject& {
        auto& level = GameObject::CreateUI("LevelButton", parent);
        level.rectTransform().sizeDelta = {170, 170};
        // Pins hang on the map pieces: drawn in a later pass, the next piece and the endless
        // panel cannot cover them, and their stars come after every pin.
        level.AddComponent<DrawLayer>().layer = 1;
        auto& component = level.AddComponent<LevelButton>();
        // The click handler holds a Ref instead of a pointer, so a click after the component is
        // gone does nothing.
        Ref<LevelButton> self(&component);
        Button& button =
            IconButton("LevelButtonPin", &level.transform(), kLockedLook.resource, Centre, {}, {170, 170}, [self] {
                if (LevelButton* b = self.Get()) b->PlayLevelClick();
            });
        // Locked and open pins have no pressed picture of their own: a tint shows the press.
        button.transition = Selectable::Transition::ColorTint;
        // Sits on the button's own object, where LockedClick looks for it.
        button.gameObject().AddComponent<Quillmoor::Models::Animations::ShakeAnimation>().amplitude = 16;
        // Left empty here: MapController::Start writes the number into the Text it finds among the
        // copy's children.
        Text& number = Label("LevelNumber", &button.transform(), "", Centre, {0, 6}, {170, 110}, 64);
        // Ink reads on the cream open pin and the grey locked one alike.
        number.color = {0.141f, 0.106f, 0.227f, 1};
        GameObject& lock =
            Picture("LevelLock", &button.transform(), "Sprites/UI/Lock", Centre, {52, -52}, {72, 72}).gameObject();
        GameObject& holder = Box("LevelStars", &level.transform(), Centre, {0, -100}, {180, 56});
        holder.AddComponent<DrawLayer>().layer = 2;
        // The offsets come out as -58, 0 and 58, which leaves 2 units between stars 56 wide; the
        // middle one hangs 8 lower.
        for (int i = 0; i < 3; ++i)
            component.stars.emplace_back(&Picture("LevelStar" + std::to_string(i + 1), &holder.transform(),
                                                  "Sprites/UI/StarFull", Centre,
                                                  {static_cast<float>(i - 1) * 58, i == 1 ? -8.f : 0.f}, {56, 56})
                                              .gameObject());
        component._button = Ref<Button>(&button);
        component.lockMark = Ref<GameObject>(&lock);
        return level;
    });
}
