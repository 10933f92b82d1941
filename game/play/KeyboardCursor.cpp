/*
 * Each frame the board's keys are turned into cursor steps, picks and swipes, and the outline is
 * then drawn at the resulting cell. Start builds the bars and chooses the starting cell; after
 * that Update reads input first and calls Place last, so a change shows in the same frame. The
 * shared state is the cell, whether the cursor is shown and whether a block is picked. A swipe
 * never touches the grid itself: it is played as pointer events on the block.
 */
#include "game/play/KeyboardCursor.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/board/Block.h"
#include "game/play/GameController.h"

using namespace Engine;

namespace {

// Thickness of the outline as a part of the cell.
constexpr float kEdge = 0.07f;

}  // namespace

// The controller only supplies the world to search. Looking for a cursor first lets this be called
// after every scene load without stacking up a second one.
KeyboardCursor& AddKeyboardCursor(GameController& controller) {
    if (KeyboardCursor* existing = controller.world().FindObjectOfType<KeyboardCursor>(true)) return *existing;
    auto& go = GameObject::Create("KeyboardCursor");
    auto& cursor = go.AddComponent<KeyboardCursor>();
    return cursor;
}

void KeyboardCursor::Start() {
    // The order top, bottom, left, right is the index order of edges_, and Place lays out its
    // sizes and offsets in the same order.
    static const char* const names[] = {"KeyboardCursorTop", "KeyboardCursorBottom", "KeyboardCursorLeft",
                                        "KeyboardCursorRight"};
    for (int i = 0; i < 4; ++i) {
        auto& edge = GameObject::Create(names[i], &transform());
        auto& sr = edge.AddComponent<SpriteRenderer>();
        sr.sortingOrder = sortingOrder;
        edges_[i] = &sr;
    }
    // Looked up once, here; Place then chooses between the single outline and the four bars from
    // this flag.
    const Runtime* rt = Runtime::TryCurrent();
    hasOutline_ = rt != nullptr && rt->resources != nullptr &&
                  rt->resources->Resolve(std::string(outlineSprite) + ".svg").has_value();
    GameController* gc = GameController::instance.Get();
    // Starts in the middle by whole division: a board 9 wide gives column 4. With no board yet the
    // cell stays at 0, 0.
    if (gc != nullptr && !gc->arrayObjects.empty()) {
        cellX = gc->arrayObjects.width() / 2;
        cellY = gc->arrayObjects.height() / 2;
    }
    Place();
}

Block* KeyboardCursor::BlockUnder() const {
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr || !gc->isValidate(cellX, cellY)) return nullptr;
    return gc->arrayObjects.at(cellX, cellY);
}

void KeyboardCursor::Move(int dx, int dy) {
    GameController* gc = GameController::instance.Get();
    // An empty board would give clamp an upper bound of -1, below its lower bound, so it is turned
    // away first. Otherwise the cursor stops at the edges: on a width of 9, a step right from
    // column 8 stays at 8.
    if (gc == nullptr || gc->arrayObjects.empty()) return;
    cellX = std::clamp(cellX + dx, 0, gc->arrayObjects.width() - 1);
    cellY = std::clamp(cellY + dy, 0, gc->arrayObjects.height() - 1);
}

void KeyboardCursor::Swipe(Block& block, int dx, int dy) {
    Camera* cam = Camera::main();
    GameController* gc = GameController::instance.Get();
    if (cam == nullptr || gc == nullptr) return;
    // One cell in screen pixels, so the drag spans exactly one cell at any zoom or board scale. A
    // pitch of 1.2 at scale 1 and 100 pixels per unit gives 120, and dx = -1 ends the drag 120
    // pixels to the left.
    const float cell =
        gc->CellPitch() * (gc->gridObjects != nullptr ? gc->gridObjects->lossyScale().x : 1.f) * cam->PixelsPerUnit();
    const Vec2 from = cam->WorldToScreenPoint(block.transform().position());
    const Vec2 to = from + Vec2{static_cast<float>(dx), static_cast<float>(dy)} * cell;
    // Press, drag and release must come in this order, all sharing the same starting point, to
    // read as one gesture.
    block.OnPointerDown(PointerEventData::Straight(from, from));
    block.OnDrag(PointerEventData::Straight(to, from));
    block.OnPointerUp(PointerEventData::Straight(to, from));
}

void KeyboardCursor::Update() {
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr || gc->arrayObjects.empty()) {
        shown = false;
        Place();
        return;
    }
    // A press of the pointer also drops the pick, so an arrow pressed later cannot swipe a block
    // chosen before it.
    if (Input::GetMouseButtonDown(0)) {
        shown = false;
        picked = false;
    }
    // The board's keys only while the board takes input; dialogs and the settle loop close the
    // gate, and then arrows go back to moving the UI's focus.
    const bool boardKeys = GameController::isInputAll;
    EventSystem::Of(world()).arrowNavigation = !boardKeys;
    if (boardKeys) {
        int dx = 0, dy = 0;
        if (Input::GetKeyDown(Key::Left))
            dx = -1;
        else if (Input::GetKeyDown(Key::Right))
            dx = 1;
        else if (Input::GetKeyDown(Key::Up))
            dy = 1;
        else if (Input::GetKeyDown(Key::Down))
            dy = -1;
        // The arrow tests form one chain, so a frame yields one step along one axis and never a
        // diagonal.
        const bool pick = Input::GetKeyDown(Key::Space) || Input::GetKeyDown(Key::Enter);
        if (dx != 0 || dy != 0 || pick) {
            if (!shown) {
                // The first key only shows where the cursor is.
                shown = true;
                dx = dy = 0;
            } else if (pick) {
                Block* b = BlockUnder();
                // A second press on a picked block lets it go. An empty cell, or a block whose
                // input is off, cannot be picked.
                picked = !picked && b != nullptr && b->type != Block::EBlockType::Empty && b->isInput;
            } else if (picked) {
                picked = false;
                // The block is fetched again instead of being kept from the pick, since the cell
                // may hold something else by now. The pick is spent either way.
                if (Block* b = BlockUnder(); b != nullptr && b->isInput) {
                    Swipe(*b, dx, dy);
                    Move(dx, dy);  // the cursor goes with the block
                }
            } else {
                Move(dx, dy);
            }
        }
    }
    Place();
}

void KeyboardCursor::Place() {
    GameController* gc = GameController::instance.Get();
    // Being visible includes having a controller and a grid, which is what allows the code after
    // the early return to use gc unchecked.
    const bool visible = shown && gc != nullptr && gc->gridObjects != nullptr && gc->isValidate(cellX, cellY);
    for (int i = 0; i < 4; ++i)
        if (SpriteRenderer* sr = edges_[i].Get()) {
            if (!visible || (hasOutline_ && i > 0))
                sr->Clear();
            else
                sr->sprite.resource = hasOutline_ ? outlineSprite : edgeSprite;
        }
    if (!visible) return;
    const Vec3 origin = gc->gridObjects->position();
    const Vec3 scale = gc->gridObjects->lossyScale();
    const float pitch = gc->CellPitch();
    const float cw = pitch * scale.x, ch = pitch * scale.y;
    // The cursor object has no parent, so this local position is a world position.
    transform().localPosition = {origin.x + pitch * static_cast<float>(cellX) * scale.x,
                                 origin.y + pitch * static_cast<float>(cellY) * scale.y, 0};
    // For a cell one unit wide the bars are 0.07 thick, or 0.112 when picked. Offsets of (1 -
    // 0.07) / 2 = 0.465 keep their outer sides flush with the cell's border.
    const float t = std::min(cw, ch) * (picked ? kEdge * 1.6f : kEdge);
    const Vec2 sizes[4] = {{cw, t}, {cw, t}, {t, ch}, {t, ch}};
    const Vec3 places[4] = {{0, (ch - t) / 2, 0}, {0, -(ch - t) / 2, 0}, {-(cw - t) / 2, 0, 0}, {(cw - t) / 2, 0, 0}};
    if (hasOutline_) {
        if (SpriteRenderer* sr = edges_[0].Get()) {
            sr->sprite.size = {cw, ch};
            sr->color = picked ? pickedColor : color;
            sr->transform().localPosition = {0, 0, 0};
        }
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (SpriteRenderer* sr = edges_[i].Get()) {
            sr->sprite.size = sizes[i];
            sr->color = picked ? pickedColor : color;
            sr->transform().localPosition = places[i];
        }
}
