// Scrolling in canvas units: the offset of the content's top below the viewport's top.
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace Engine {

// Null when the content is unset or has no rectangle; range and offset then read as 0 and setting
// an offset does nothing.
RectTransform* ScrollRect::contentRect() const {
    GameObject* g = content.Get();
    return g != nullptr && g->transform().IsRect() ? &g->rectTransform() : nullptr;
}

const RectTransform* ScrollRect::viewportRect() const {
    GameObject* g = viewport.Get();
    if (g == nullptr) g = &gameObject();
    return g->transform().IsRect() ? &g->rectTransform() : nullptr;
}

Rect ScrollRect::ViewportCanvasRect() const {
    const RectTransform* v = viewportRect();
    return v != nullptr ? v->CanvasRect() : Rect{};
}

Rect ScrollRect::ViewportScreenRect() const {
    Canvas* c = Canvas::Of(gameObject());
    return c != nullptr ? c->CanvasToScreen(ViewportCanvasRect()) : Rect{};
}

// Graphics look for clippers from their own object upwards, so those on the view's object are
// clipped to the viewport as well.
bool ScrollRect::ClipRect(Rect& canvasRect) const {
    if (!clipContent) return false;
    canvasRect = ViewportCanvasRect();
    return true;
}

float ScrollRect::ScrollRange() const {
    const RectTransform* c = contentRect();
    if (c == nullptr) return 0;
    // Content shorter than the viewport gives 0, which pins it to the top.
    return std::max(0.f, c->CanvasRect().height - ViewportCanvasRect().height);
}

float ScrollRect::ScrollOffset() const {
    const RectTransform* c = contentRect();
    if (c == nullptr) return 0;
    const Rect cr = c->CanvasRect(), vr = ViewportCanvasRect();
    // Compares the two top edges, y growing upwards. With a viewport from 0 to 400 and content
    // from -500 to 500, the offset is 100. The value is not clamped, so it can lie outside the
    // range after either rectangle changes size.
    return (cr.y + cr.height) - (vr.y + vr.height);
}

// Moves the content by the difference to the clamped target rather than to an absolute position,
// so it works whatever the content's anchors are. onValueChanged stays quiet when nothing moves.
void ScrollRect::SetScrollOffset(float offset) {
    RectTransform* c = contentRect();
    if (c == nullptr) return;
    const float target = std::clamp(offset, 0.f, ScrollRange());
    const float delta = target - ScrollOffset();
    if (delta == 0) return;
    // Canvas units per unit of the content's own offsets (scales of its parents).
    const Rect local = c->rect(), inCanvas = c->CanvasRect();
    // If the parents scale by 2, a local height of 500 is 1000 on the canvas, and a delta of 40
    // moves the content's own position by 20. A zero height falls back to 1 to avoid dividing by
    // zero.
    const float scale = local.height != 0 && inCanvas.height != 0 ? inCanvas.height / local.height : 1;
    c->anchoredPosition.y += delta / scale;
    onValueChanged.Invoke(verticalNormalizedPosition());
}

float ScrollRect::verticalNormalizedPosition() const {
    const float range = ScrollRange();
    // With nothing to scroll the view counts as at the top, and the division below is avoided.
    if (range <= 0) return 1;
    return std::clamp(1 - ScrollOffset() / range, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    StopMovement();
    // The scale runs against the offset: with a range of 800, a value of 0.25 gives offset 600.
    SetScrollOffset((1 - std::clamp(value, 0.f, 1.f)) * ScrollRange());
}

void ScrollRect::ScrollToShow(const RectTransform& child, float margin) {
    const Rect r = child.CanvasRect(), v = ViewportCanvasRect();
    float offset = ScrollOffset();
    // In a viewport from 0 to 400, a child from 420 to 450 with margin 10 has its top at 460, so
    // the offset drops by 60. A child too tall to fit is aligned by its top if that sticks out,
    // since the bottom is checked second.
    const float top = r.y + r.height + margin, bottom = r.y - margin;
    if (top > v.y + v.height)
        offset -= top - (v.y + v.height);
    else if (bottom < v.y)
        offset += v.y - bottom;
    StopMovement();
    SetScrollOffset(offset);
}

// Pointer positions are turned into canvas units so that a drag moves the content exactly as far
// as the finger.
float ScrollRect::CanvasY(Vec2 screen) const {
    Canvas* c = Canvas::Of(gameObject());
    return c != nullptr ? c->ScreenToCanvas(screen).y : screen.y;
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    if (!vertical) return;
    // The latest finger takes over: one moves the content at a time, and a drag whose end never
    // came (its object went mid-drag) must not block the next.
    dragging_ = true;
    dragPointer_ = data.pointerId;
    velocity_ = 0;
    // From where the drag began, so the content does not jump by the click threshold.
    dragStartPointer_ = CanvasY(data.position);
    dragStartOffset_ = ScrollOffset();
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    if (!dragging_ || !data.dragging || data.pointerId != dragPointer_) return;
    // Measured from the start of the drag, not from the last event, so after overshooting an end
    // the content meets the finger again at the same spot.
    SetScrollOffset(dragStartOffset_ + (CanvasY(data.position) - dragStartPointer_));
}

void ScrollRect::OnEndDrag(const PointerEventData& data) {
    // The end of an earlier finger's drag must not stop the one that took over.
    if (data.pointerId != dragPointer_) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(Vec2, Vec2 delta) {
    if (!vertical) return;
    StopMovement();
    SetScrollOffset(ScrollOffset() - delta.y * wheelStep);
}

// The keys go to a view holding the focused widget; failing that, to this view only if it is the
// sole one found. With two views and focus outside both, neither scrolls.
bool ScrollRect::HasKeyboard() const {
    EventSystem& es = EventSystem::Of(world());
    if (Selectable* f = es.focused())
        for (const Transform* t = &f->transform(); t != nullptr; t = t->parent())
            if (&t->gameObject() == &gameObject()) return true;
    for (ScrollRect* other : world().FindObjectsOfType<ScrollRect>())
        if (other != this) return false;
    return true;
}

void ScrollRect::Update() {
    World& w = world();
    const float dt = w.deltaTime();
    const float offset = ScrollOffset();

    // A new press inside the view catches the coasting content.
    if (w.mouseButtonDown() && ViewportScreenRect().Contains(w.mousePosition())) velocity_ = 0;

    // The mouse let go without an end of drag reaching us (the pressed object was destroyed).
    if (dragging_ && dragPointer_ == 0 && !w.mouseButtonHeld()) dragging_ = false;

    if (dragging_) {
        // The first update has no earlier offset to measure a speed from.
        if (inertia && dt > 0 && havePrevious_) {
            const float measured = (offset - previousOffset_) / dt;
            // Smooths the speed used after release: a 0.02 s frame closes 20% of the gap to the
            // measured speed, and frames of 0.1 s or longer take it whole.
            velocity_ = Lerp(velocity_, measured, std::min(1.f, dt * 10));
        }
    } else if (inertia && velocity_ != 0 && dt > 0) {
        // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000
        // is 135 after one second however many frames it took.
        velocity_ *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_) < 1) velocity_ = 0;
        const float range = ScrollRange();
        const float next = offset + velocity_ * dt;
        if (next <= 0 || next >= range) velocity_ = 0;  // stopped at an end
        SetScrollOffset(next);
    } else if (!inertia) {
        velocity_ = 0;
    }

    if (vertical &&
        (w.keyDown(Key::PageUp) || w.keyDown(Key::PageDown) || w.keyDown(Key::Home) || w.keyDown(Key::End)) &&
        HasKeyboard()) {
        StopMovement();
        const float page = ViewportCanvasRect().height * pageFraction;
        if (w.keyDown(Key::PageUp)) SetScrollOffset(ScrollOffset() - page);
        if (w.keyDown(Key::PageDown)) SetScrollOffset(ScrollOffset() + page);
        if (w.keyDown(Key::Home)) SetScrollOffset(0);
        if (w.keyDown(Key::End)) SetScrollOffset(ScrollRange());
    }

    // Read after this frame's own moves, so the next measurement covers only what happens between
    // updates.
    previousOffset_ = ScrollOffset();
    havePrevious_ = true;
}

}  // namespace Engine
