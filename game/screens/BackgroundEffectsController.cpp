/*
 * Registers nine effects of six drifting motes and shows one at a time as a child of this
 * component's object. GameEffects supplies the names and RegisterTemplates pairs them by index
 * with the rows of kLooks, so id, name and look share one position. The templates must be
 * registered before SetActiveBackground can copy one. activeId_ remembers the request even when
 * nothing is shown, and ApplyMotionSetting replays it.
 */
#include "game/screens/BackgroundEffectsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/progress/PlayerSettings.h"

using namespace Engine;

namespace Quillmoor::Controllers {

namespace {

// A slow drift of a few motes of the pack's own pictures, behind the board.
struct EffectLook {
    const char* first;
    const char* second;
};
// Row order must match GameEffects: id 3 is BackgroundEffect_Pack4 and takes the bubble and mote
// row. A name added there without a row here would read past the end.
constexpr EffectLook kLooks[] = {
    {"Pack1_leaf", "Pack1_petal"},  {"Pack2_snowflake", "Pack2_glint"}, {"Pack3_ember", "Pack3_spark"},
    {"Pack4_bubble", "Pack4_mote"}, {"Pack5_feather", "Pack5_puff"},    {"Pack6_sand", "Pack6_sparkle"},
    {"Pack7_mote", "Pack7_pebble"}, {"Pack8_star", "Pack8_mote"},       {"Title_mote", "Title_mote"},
};
constexpr int kMotes = 6;

class DriftingMote : public Component {
public:
    float rise = 0.6f;
    float seconds = 3;

protected:
    void Start() override {
        Tweens::LocalMoveY(transform(), transform().localPosition.y + rise, seconds)
            ->SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
};

}  // namespace

std::vector<std::string> BackgroundEffectsController::GameEffects() {
    std::vector<std::string> names;
    for (int pack = 1; pack <= 8; ++pack) names.push_back("BackgroundEffect_Pack" + std::to_string(pack));
    names.push_back("BackgroundEffect_Title");
    return names;
}

void BackgroundEffectsController::RegisterTemplates(World& world) {
    const auto names = GameEffects();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const EffectLook look = kLooks[i];
        world.RegisterTemplate(names[i], [name = names[i], look](Transform* parent) -> GameObject& {
            GameObject& root = GameObject::Create(name, parent);
            for (int m = 0; m < kMotes; ++m) {
                GameObject& mote = GameObject::Create("Mote", &root.transform());
                // Spreads the motes from x -4 to 4. Since 5 and 6 share no divisor, the heights
                // take six different steps, 0, 5, 4, 3, 2, 1, or y -3.5, 3.5, 2.1, 0.7, -0.7,
                // -2.1.
                mote.transform().localPosition = {-4.f + 1.6f * static_cast<float>(m),
                                                  -3.5f + 1.4f * static_cast<float>((m * 5) % kMotes), 0};
                auto& sr = mote.AddComponent<SpriteRenderer>();
                sr.sprite = {std::string("Sprites/Effects/") + (m % 2 == 0 ? look.first : look.second), {0.5f, 0.5f}};
                sr.sortingOrder = -100;
                sr.color = {1, 1, 1, 0.6f};
                auto& drift = mote.AddComponent<DriftingMote>();
                // From 2.5 to 4.5 seconds, so the motes drift out of step.
                drift.seconds = 2.5f + 0.4f * static_cast<float>(m);
            }
            return root;
        });
    }
}

void BackgroundEffectsController::SetActiveBackground(int backgroundId) {
    // The old copy goes first, so reduced motion, an unknown id or a failed instantiation leaves
    // an empty background, not the previous effect.
    if (GameObject* live = _backgroundEffect.Get()) world().Destroy(live);
    _backgroundEffect.Reset();
    activeId_ = backgroundId;
    if (PlayerSettings::ReducedMotion()) return;
    if (backgroundId < 0 || backgroundId >= static_cast<int>(backgroundsEffects.size())) {
        Log::Warning("background effect " + std::to_string(backgroundId) + " does not exist; none is shown");
        return;
    }
    GameObject* copy = world().Instantiate(backgroundsEffects[static_cast<std::size_t>(backgroundId)], &transform());
    if (copy == nullptr) return;
    copy->transform().localPosition = {};
    _backgroundEffect = Ref<GameObject>(copy);
}

void BackgroundEffectsController::ApplyMotionSetting() {
    if (activeId_ >= 0) SetActiveBackground(activeId_);
}

void BackgroundEffectsController::OnDestroy() { _backgroundEffect.Reset(); }

}  // namespace Quillmoor::Controllers
