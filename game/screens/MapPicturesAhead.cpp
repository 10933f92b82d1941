/*
 * Works out which map pieces a view overlaps and hands their pictures to the renderer at the pixel
 * size they will be drawn. Update waits out the delay, then calls Ask once, which takes positions
 * from the layout data alone and needs no map objects. AskAhead does the same for pieces that
 * already exist, reading their rectangles and recording each request in the caller's flags.
 */
#include "game/screens/MapPicturesAhead.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/progress/LoadSaveManager.h"
#include "game/screens/MapPieces.h"

using namespace Engine;

namespace {

constexpr const char* kMapBackdrop = "Sprites/Backgrounds/Map";

// The canvas scale of the screens (all share one reference resolution); 0 without a canvas.
float CanvasScale(const World& world) {
    const Canvas* canvas = world.FindObjectOfType<Canvas>();
    return canvas != nullptr ? canvas->ScaleFactor() : 0;
}

}  // namespace

void MapPicturesAhead::Update() {
    if (asked_) return;
    waited_ += world().deltaTime();
    if (waited_ < delay) return;
    // Set before the call, so an Ask that returns early for want of a renderer or canvas is not
    // repeated.
    asked_ = true;
    // Where the map will open: at the last opened level's pin, or at the endless panel after an
    // endless run (past every pin).
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    // The largest int matches no pin, so Ask falls through to the depth below the last piece.
    Ask(world(), store.isEndless() == 1 ? std::numeric_limits<int>::max() : store.lastOpenLevel() + 1);
}

void MapPicturesAhead::Ask(World& world, int level) {
    Renderer* renderer = world.renderer();
    const float scale = CanvasScale(world);
    if (renderer == nullptr || scale <= 0) return;
    const float w = static_cast<float>(world.screen.width), h = static_cast<float>(world.screen.height);
    renderer->Prepare(kMapBackdrop, Rect{0, 0, w, h});
    const MapLayout layout = LoadMapLayout();
    // The pin's depth down the map's content, and the view centred on it.
    float depth = -1;
    // Pins count from 1 straight through the pieces: if the first piece had 30, level 31 would be
    // the first pin of the second.
    int id = 0;
    for (std::size_t i = 0; i < layout.pieces.size() && depth < 0; ++i)
        for (const Vec2& pin : layout.pieces[i].pins)
            if (++id == level) {
                depth = kMapTopMargin + static_cast<float>(i) * layout.pieceSize.y + pin.y;
                break;
            }
    if (depth < 0 && !layout.pieces.empty())  // past the last pin: the endless panel under the last piece
        depth = kMapTopMargin + static_cast<float>(layout.pieces.size()) * layout.pieceSize.y;
    // Screen pixels become canvas units here: a height of 2400 at scale 1.25 gives a half view of
    // 960.
    const float half = h / scale * 0.5f;
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        const float top = kMapTopMargin + static_cast<float>(i) * layout.pieceSize.y;
        // With pieces 3840 high, a depth of 4240 and a half view of 960, the view spans 3280 to
        // 5200, so the pieces at 300 and 4140 are asked and the one at 7980 is skipped.
        if (top + layout.pieceSize.y < depth - half || top > depth + half) continue;
        renderer->Prepare(layout.pieces[i].sprite, Rect{0, 0, layout.pieceSize.x * scale, layout.pieceSize.y * scale});
    }
}

std::vector<std::size_t> MapPicturesAhead::AskAhead(World& world, const std::vector<Ref<GameObject>>& pieces, float top,
                                                    float bottom, std::vector<bool>& asked) {
    std::vector<std::size_t> now;
    Renderer* renderer = world.renderer();
    if (renderer == nullptr) return now;
    asked.resize(pieces.size(), false);
    const float reach = bottom - top;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        GameObject* piece = pieces[i].Get();
        if (asked[i] || piece == nullptr || !piece->transform().IsRect()) continue;
        const RectTransform& rt = piece->rectTransform();
        // The anchored y is minus the depth of the piece's centre: -2220 with height 3840 gives a
        // top of 300.
        const float pieceTop = std::abs(rt.anchoredPosition.y) - rt.sizeDelta.y * 0.5f;
        if (pieceTop + rt.sizeDelta.y < top - reach || pieceTop > bottom + reach) continue;
        const Image* image = piece->GetComponent<Image>();
        const Canvas* canvas = Canvas::Of(*piece);
        if (image == nullptr || canvas == nullptr) continue;
        // Flagged only once the image and canvas are found, so a piece lacking either is tried
        // again on the next call.
        asked[i] = true;
        renderer->Prepare(image->sprite.resource, canvas->CanvasToScreen(rt.CanvasRect()));
        now.push_back(i);
    }
    return now;
}
