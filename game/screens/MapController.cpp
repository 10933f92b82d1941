/*
 * Fills the map with level pins, scrolls to the one to play next and keeps just the pins near the
 * view active. Start covers the screen, walks the map pieces to number and fill the pins, and
 * leaves the scrolling to the coroutine CenterToItem, which uncovers the screen when the content
 * is in place. Update then follows the scroll position, preparing pictures ahead and switching
 * pins on and off. LoadGame, called by a pin, and MainClick both go through Leave, which lets one
 * scene change through.
 */
#include "game/screens/MapController.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/tween/Ease.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundsController.h"
#include "game/play/AnimationHeart.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/DataForEndlessMode.h"
#include "game/screens/EndlessMode.h"
#include "game/screens/LevelButton.h"
#include "game/screens/LoadingController.h"
#include "game/screens/MapPicturesAhead.h"
#include "game/screens/PreloadResourcesManager.h"
#include "engine/render/Renderer.h"
#include "game/screens/SceneController.h"
#include "game/screens/TestingPanel.h"
#include "game/services/AdsSDK.h"
#include "game/ui/TopInset.h"

using namespace Engine;

namespace {

void PlayClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
}

// The rectangles of an object and its active descendants, depth first, the object first.
void CollectRects(GameObject& go, std::vector<GameObject*>& out) {
    if (!go.activeInHierarchy() || !go.transform().IsRect()) return;
    out.push_back(&go);
    for (Transform* child : go.transform().children()) CollectRects(child->gameObject(), out);
}

// How far below the top of the content a rectangle sits whose parent is placed in the content.
float DepthInContent(const RectTransform& rect) {
    const Transform* parent = rect.parent();
    if (parent == nullptr || !parent->IsRect()) return 0;
    const auto& p = static_cast<const RectTransform&>(*parent);
    // The parent's centre less half its height gives its top edge, and the child's downward offset
    // is added. A piece at -1500 with height 1000 starts 1000 down, so a pin at -200 in it sits
    // 1200 deep.
    return std::abs(p.anchoredPosition.y) - std::abs(p.sizeDelta.y * 0.5f) - rect.anchoredPosition.y;
}

}  // namespace

// Pads to two digits: 7 gives "Level_07", 12 gives "Level_12" and 120 gives "Level_120".
std::string MapController::PinName(int id) { return "Level_" + std::string(id <= 9 ? "0" : "") + std::to_string(id); }

float MapController::CanvasHeight() const {
    const GameObject* c = canvas.Get();
    return c != nullptr && c->transform().IsRect() ? c->rectTransform().rect().height : 0;
}

void MapController::Start() {
    if (AdsSDK* ads = AdsSDK::ads.Get()) ads->HideBanner();
    // Covers the screen at once, without a fade, while the pins are made; CenterToItem takes the
    // cover away.
    if (LoadingController* lc = loadingController.Get()) lc->FadeInLoadingView({}, false);
    // LevelButton reaches LoadGame through this reference.
    map = Ref<MapController>(this);
    placesForLevel.clear();
    maps.clear();
    int id = 1;
    starTotal_ = 0;
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    const int maxOpen = store.maxOpenLevel();
    const DataForEndlessMode* data = DataForEndlessMode::Instance.Get();
    const int endlessStart = data != nullptr ? data->settingsEndlessMode.startLevelForEndlessMode
                                             : LoadSaveManager::DefaultStartLevelForEndlessMode;
    World& w = world();

    pieceFirstLevel_.clear();
    for (auto& pieceRef : mapImages) {
        GameObject* piece = pieceRef.Get();
        if (piece == nullptr) continue;
        maps.emplace_back(piece);
        // Kept in step with maps, entry for entry, because Update uses an index into maps to find
        // the piece's first level here.
        pieceFirstLevel_.push_back(id);
        std::vector<GameObject*> rects;
        CollectRects(*piece, rects);
        // Entry 0 is the piece itself, so the pins start at 1. The list is complete before any
        // button is made, which keeps the buttons' own rectangles from being numbered as pins.
        for (std::size_t r = 1; r < rects.size(); ++r) {
            GameObject* pin = rects[r];
            pin->SetName(PinName(id));
            GameObject* copy = w.Instantiate(levelButtonInstance, &pin->transform());
            // A failed copy does not use up the number: the next pin takes the same id, so the
            // levels have no gap.
            if (copy == nullptr) continue;
            copy->rectTransform().anchoredPosition = {0, 0};
            if (Text* label = copy->GetComponentInChildren<Text>()) label->text = std::to_string(id);
            LevelButton* button = copy->GetComponent<LevelButton>();
            const int stars = store.GetStarsLevel(id);
            if (button != nullptr) {
                button->numberLevel = id;
                // A stored maximum of 12 opens levels 1 to 12.
                button->SetIsOpen(maxOpen >= id);
                button->UpdateStars(stars);
            }
            // Endless play needs a star on the level just before its start: with a start of 21,
            // level 20 must be open and have at least one.
            if (button != nullptr && endlessStart == id + 1 && button->NumberStar > 0)
                if (EndlessMode* endless = EndlessMode::controller.Get()) endless->ActivateButton();
            starTotal_ = SaturatingAdd(starTotal_, stars);
            ++id;
            // Added even when the copy has no LevelButton, so index i stands for level i + 1 and
            // users of the list must expect empty entries.
            placesForLevel.emplace_back(button);
        }
    }
    // The testers' panel takes the finished button list once: refreshing it after every button
    // gives the same list at the end for 240 searches of the whole scene.
    if (TestingPanel* panel = TestingPanel::controller.Get()) panel->FindLevel();
    if (Text* t = textCountStars.Get())
        t->text = std::to_string(starTotal_) + "/" + std::to_string(3 * placesForLevel.size());

    GameObject* target = buttonPlayEndlessMode.Get();
    // Used as an index into a list that starts at level 1, so a stored 4 picks the pin of level 5.
    // A negative value turns huge in the cast and fails the size check below, which leaves the
    // endless button as the target.
    const std::size_t k = static_cast<std::size_t>(store.lastOpenLevel());
    if (store.isEndless() != 1 && k < placesForLevel.size())
        if (LevelButton* b = placesForLevel[k].Get())
            if (Transform* pin = b->transform().parent()) target = &pin->gameObject();
    if (target != nullptr) StartCoroutine(CenterToItem(Ref<GameObject>(target)));
}

float MapController::CenterOffsetFor(const GameObject& obj) const {
    const ScrollRect* view = scrollRect.Get();
    const GameObject* content = view != nullptr ? view->content.Get() : nullptr;
    const float canvasHeight = CanvasHeight();
    // Puts the target in the middle of the view: at depth 3000 on a canvas 1920 high the offset is
    // 2040.
    float s = DepthInContent(obj.rectTransform()) - canvasHeight * 0.5f;
    const float contentHeight = content != nullptr ? content->rectTransform().rect().height : 0;
    // Stops at the end of the content: with a height of 4000 the offset goes no further than 2080.
    // Content shorter than the canvas makes this limit negative, so the check against 0 has to
    // come second.
    if (s > contentHeight - canvasHeight) s = contentHeight - canvasHeight;
    if (s < 0) s = 0;
    // Added after the limits, so the shift applies even to a target at the very top.
    if (Quillmoor::SafeArea::HasTopInset(world().screen)) s += 100;
    return s;
}

Routine MapController::CenterToItem(Ref<GameObject> obj) {
    co_await WaitForEndOfFrame{};
    // The wait gives other code a turn, so the target is looked up afterwards instead of being
    // held as a pointer.
    GameObject* target = obj.Get();
    if (target == nullptr || !target->transform().IsRect()) co_return;
    if (ScrollRect* view = scrollRect.Get())
        if (GameObject* content = view->content.Get()) {
            RectTransform& rt = content->rectTransform();
            rt.anchoredPosition = {rt.anchoredPosition.x, CenterOffsetFor(*target)};
            // Speed left over from an earlier scroll would carry the content away from the
            // position just set.
            view->StopMovement();
        }
    auto& heart = target->AddComponent<AnimationHeart>();
    heart.SetAnimation(1, 1.1f, LoopType::Yoyo, Ease::OutBounce);
    heart.PlayAnimation();
    // Comes after the scroll, so the player does not see the map jump.
    if (LoadingController* lc = loadingController.Get()) lc->FadeOutLoadingView({}, true);
}

void MapController::Update() {
    const ScrollRect* view = scrollRect.Get();
    const GameObject* content = view != nullptr ? view->content.Get() : nullptr;
    if (content != nullptr && !placesForLevel.empty()) {
        // The content moves up as the map is scrolled, so this is the depth at the top edge of the
        // view.
        const float y = content->rectTransform().anchoredPosition.y;
        const float low = y - VisibilityMargin, high = y + CanvasHeight() + VisibilityMargin;
        // The pieces a screen beyond the view are made ahead, so that a scroll into them finds
        // their pictures made; with each, the background of its pack, which a pin clicked there
        // shows behind the loading overlay and on the game screen.
        for (std::size_t i : MapPicturesAhead::AskAhead(world(), maps, y, y + CanvasHeight(), piecesAsked_))
            if (Renderer* renderer = world().renderer(); renderer != nullptr && i < pieceFirstLevel_.size())
                if (PreloadResourcesManager* preload = PreloadResourcesManager::Instance()) {
                    // A piece's first level stands for the whole piece when the background is
                    // chosen.
                    const Sprite back = preload->GetCurrentBackgroundSprite(pieceFirstLevel_[i]);
                    renderer->Prepare(back.resource, Rect{0, 0, static_cast<float>(world().screen.width),
                                                          static_cast<float>(world().screen.height)});
                }
        // The pins stay where they were laid out: only a scroll or a new size changes what shows.
        const bool same = low == shownLow_ && high == shownHigh_ && placesForLevel.size() == shownCount_;
        // Stored after the comparison above, ready for the next frame.
        shownLow_ = low;
        shownHigh_ = high;
        shownCount_ = placesForLevel.size();
        // Held still, only the pins' pulse and the motes move: the window may step calmly. A
        // tween on its way (a notice popping up) is not a loop.
        const LoadingController* overlay = loadingController.Get();
        // Calm needs everything here to be at rest: the view as it was, no leftover speed, no
        // drag, no overlay fade and no tween that is due to end.
        if (same && view->velocity() == 0 && !view->IsDragging() && (overlay == nullptr || !overlay->IsFading()) &&
            world().tweens().EndingCount() == 0)
            if (Runtime* rt = Runtime::TryCurrent(); rt != nullptr && rt->app != nullptr) rt->app->calm = true;
        // An unchanged view skips the loop altogether. The pin's object is switched, not the
        // button inside it, and its depth comes from stored positions, so a hidden pin can still
        // be measured and shown again.
        for (std::size_t i = 0; !same && i < placesForLevel.size(); ++i) {
            LevelButton* b = placesForLevel[i].Get();
            Transform* pin = b != nullptr ? b->transform().parent() : nullptr;
            if (pin == nullptr || !pin->IsRect()) continue;
            const float depth = DepthInContent(static_cast<RectTransform&>(*pin));
            // Both ends count as shown. At y 2000 on a canvas 1920 high, that is depths 2000 to
            // 3920, widened at each end by the margin.
            const bool shown = low <= depth && depth <= high;
            if (pin->gameObject().activeSelf() != shown) pin->gameObject().SetActive(shown);
        }
    }
    if (world().keyDown(Key::Escape)) MainClick();
}

void MapController::MainClick() { Leave(false); }

void MapController::LoadGame() { Leave(true); }

void MapController::Leave(bool toGame) {
    // Played before the guard, so a repeated press is still heard though it starts nothing.
    PlayClick();
    // One leave at a time: a second back press or click during the fade would load twice.
    if (leaving_) return;
    leaving_ = true;
    auto next = [toGame] {
        // Cleared before loading, so pins and other callers no longer find the map being left.
        map.Reset();
        if (toGame)
            SceneController::Instance().LoadGameScene();
        else
            SceneController::Instance().LoadMainScene();
    };
    // The scene loads from the fade's callback, when the loading panel already covers the map;
    // without an overlay it loads right away.
    if (LoadingController* lc = loadingController.Get())
        lc->FadeInLoadingView(next, true);
    else
        next();
}
