/*
 * Turns taps on the board into the same pointer events a swipe sends. Update records a press while
 * input is open and, if the release is close enough, hands the press point to Tap. Tap then either
 * changes the picked cell or stores one move, which a later pass through Update replays on the
 * block once input is open and the board is still. Place runs at the end of Update, so the mark
 * follows whatever the steps before it left picked.
 */
#include "game/play/TapMoves.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "game/board/Block.h"
#include "game/play/GameController.h"

using namespace Engine;

namespace {

// Side of one cell on screen: world pitch, times the grid's scale, times the camera's pixels per
// unit. A pitch of 1.5 at scale 2 and 100 pixels per unit gives 300. Only the x scale is used, for
// heights as well.
float CellPixels(const GameController& gc, const Camera& cam) {
    return gc.CellPitch() * (gc.gridObjects != nullptr ? gc.gridObjects->lossyScale().x : 1.f) * cam.PixelsPerUnit();
}

}  // namespace

void TapMoves::Start() {
    auto& go = GameObject::Create("TapSelection", &transform());
    auto& sr = go.AddComponent<SpriteRenderer>();
    sr.sortingOrder = sortingOrder;
    sr.color = {1, 0.82f, 0.2f, 0.45f};
    mark_ = Ref<SpriteRenderer>(&sr);
    // Nothing is picked at this point as a rule, so this clears the new mark until a tap picks a
    // block.
    Place();
}

// Compares the point with where each block is on screen now, not with a computed grid, so a slot
// holding no block cannot be hit. A hit lies within half a cell of the block on both axes, edges
// included, and the first match in column order wins.
std::optional<std::pair<int, int>> TapMoves::CellAt(Vec2 screen) const {
    GameController* gc = GameController::instance.Get();
    Camera* cam = Camera::main();
    if (gc == nullptr || cam == nullptr || gc->arrayObjects.empty()) return std::nullopt;
    const float cell = CellPixels(*gc, *cam);
    for (int x = 0; x < gc->arrayObjects.width(); ++x)
        for (int y = 0; y < gc->arrayObjects.height(); ++y) {
            const Block* b = gc->arrayObjects.at(x, y);
            if (b == nullptr) continue;
            const Vec2 at = cam->WorldToScreenPoint(b->transform().position());
            if (std::abs(at.x - screen.x) <= cell / 2 && std::abs(at.y - screen.y) <= cell / 2) return std::pair{x, y};
        }
    return std::nullopt;
}

void TapMoves::Tap(Vec2 screen) {
    GameController* gc = GameController::instance.Get();
    // A waiting move locks out further taps, so it cannot be replaced before it runs.
    if (gc == nullptr || pendingMove_) return;
    const auto cell = CellAt(screen);
    if (!cell) {
        picked.reset();
        return;
    }
    const Block* b = gc->arrayObjects.at(cell->first, cell->second);
    const bool movable = b != nullptr && b->type != Block::EBlockType::Empty && b->isInput;
    if (picked) {
        // With (2,3) picked, a tap on (3,3) gives 1+0 and queues a move to the right, while (3,4)
        // gives 1+1 and falls through to a new pick. The neighbour is not tested for being
        // movable, so a move towards an Empty block is queued too.
        const int dx = cell->first - picked->first, dy = cell->second - picked->second;
        if (dx == 0 && dy == 0) {
            picked.reset();
            return;
        }
        if (std::abs(dx) + std::abs(dy) == 1) {
            pendingMove_ = PendingMove{picked->first, picked->second, dx, dy};
            picked.reset();
            return;
        }
    }
    // Not a neighbour: the tap picks this block instead, or lets go on an empty cell.
    picked = movable ? cell : std::nullopt;
}

void TapMoves::Update() {
    GameController* gc = GameController::instance.Get();
    Camera* cam = Camera::main();
    if (gc == nullptr || cam == nullptr || gc->arrayObjects.empty()) {
        // Cell coordinates mean nothing without a board, so neither the pick nor the waiting move
        // may survive into the next one.
        picked.reset();
        pendingMove_.reset();
        Place();
        return;
    }
    // The board's input is judged at the press. A settle closes the gate only for its own time
    // (a tap's release starts one too), so a tap then still picks; the move waits for rest.
    if (world().mouseButtonDown()) {
        const bool open = (GameController::isInputAll || gc->isSettling()) && gc->OpenDialogs().empty();
        press_ = open ? std::optional(world().mousePosition()) : std::nullopt;
    }
    if (world().mouseButtonUp() && press_) {
        const Vec2 d = world().mousePosition() - *press_;
        // With a cell of 80 pixels the pointer may drift 20 before the release no longer counts as
        // a tap. The press point is passed on, so that drift cannot change the cell.
        if (std::hypot(d.x, d.y) <= tapSlop * CellPixels(*gc, *cam)) Tap(*press_);
        press_.reset();
    }
    // Input closed by a dialog or a restart forgets the pick.
    if (!GameController::isInputAll && !gc->isSettling()) {
        picked.reset();
        pendingMove_.reset();
    }
    if (pendingMove_ && GameController::isInputAll && gc->IsBoardStill()) {
        const PendingMove m = *pendingMove_;
        // Taken out before the checks and handlers below, so a move is tried once even if its
        // block is gone.
        pendingMove_.reset();
        if (gc->isValidate(m.x, m.y))
            if (Block* b = gc->arrayObjects.at(m.x, m.y); b != nullptr && b->isInput) {
                // Through the block's own pointer handlers, so the move rules see a swipe.
                const float cell = CellPixels(*gc, *cam);
                const Vec2 from = cam->WorldToScreenPoint(b->transform().position());
                // One full cell from the block in the move's direction: from (200,300) with a cell
                // of 80, dx = -1 gives (120,300).
                const Vec2 to = from + Vec2{static_cast<float>(m.dx), static_cast<float>(m.dy)} * cell;
                b->OnPointerDown(PointerEventData::Straight(from, from));
                b->OnDrag(PointerEventData::Straight(to, from));
                b->OnPointerUp(PointerEventData::Straight(to, from));
            }
    }
    Place();
}

void TapMoves::Place() {
    SpriteRenderer* sr = mark_.Get();
    if (sr == nullptr) return;
    GameController* gc = GameController::instance.Get();
    if (!picked || gc == nullptr || gc->gridObjects == nullptr || !gc->isValidate(picked->first, picked->second)) {
        sr->Clear();
        return;
    }
    const Vec3 origin = gc->gridObjects->position();
    const Vec3 scale = gc->gridObjects->lossyScale();
    const float pitch = gc->CellPitch();
    sr->sprite.resource = "Sprites/UI/ProgressFill";
    sr->sprite.size = {pitch * scale.x, pitch * scale.y};
    transform().localPosition = {origin.x + pitch * static_cast<float>(picked->first) * scale.x,
                                 origin.y + pitch * static_cast<float>(picked->second) * scale.y, 0};
}
