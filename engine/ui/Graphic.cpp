// Placement, clipping and hit testing shared by every graphic.
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiClipper.h"

namespace Engine {

namespace {
// Finds the overlap of two rectangles and returns false when they miss or only touch; out is then
// written with the empty side at zero. The edges are read into locals before out is written, so
// callers may pass the same rectangle as input and output. Example: x spans 0..10 and 6..20 give x
// 6, width 4.
bool Intersect(const Rect& a, const Rect& b, Rect& out) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    out = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    return x1 > x0 && y1 > y0;
}
}  // namespace

RectTransform& Graphic::rectTransform() const { return gameObject().rectTransform(); }

Canvas* Graphic::canvas() const { return Canvas::Of(gameObject()); }

Color Graphic::DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

Rect Graphic::ScreenRect() const {
    Canvas* c = canvas();
    if (c == nullptr || !transform().IsRect()) return {};
    return c->CanvasToScreen(rectTransform().CanvasRect());
}

// Walks from this object itself up to the root, so a clipper on the graphic's own object counts
// too. Disabled clippers are passed over, and clip is left unwritten when the result is false.
bool Graphic::ClipInCanvas(Rect& clip) const {
    bool any = false;
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* clipper = dynamic_cast<const UiClipper*>(comp.get());
            if (clipper == nullptr || !comp->isActiveAndEnabled()) continue;
            Rect r;
            if (!clipper->ClipRect(r)) continue;
            if (!any) {
                clip = r;
                any = true;
            } else {
                // The result is ignored on purpose: clips that do not meet leave a zero-sized
                // area, which further intersections keep empty, so nothing shows through.
                Intersect(clip, r, clip);
            }
        }
    }
    return any;
}

bool Graphic::VisibleCanvasRect(Rect& out) const {
    if (!transform().IsRect()) return false;
    out = rectTransform().CanvasRect();
    Rect clip;
    if (ClipInCanvas(clip)) return Intersect(out, clip, out);
    return out.width > 0 && out.height > 0;
}

bool Graphic::ContainsScreenPoint(Vec2 p, bool ignoreClip) const {
    Canvas* c = canvas();
    if (c == nullptr || !transform().IsRect()) return false;
    const Vec2 q = c->ScreenToCanvas(p);
    // Tests the full rectangle, so a part hidden by a mask or scrolled out of view still counts.
    if (ignoreClip) return rectTransform().CanvasRect().Contains(q);
    Rect visible;
    return VisibleCanvasRect(visible) && visible.Contains(q);
}

bool Graphic::Raycast(Vec2 screenPosition, RaycastHit& hit) const { return RaycastWith(screenPosition, hit, false); }

bool Graphic::RaycastWith(Vec2 p, RaycastHit& hit, bool ignoreClip) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    Canvas* c = canvas();
    if (c == nullptr || !c->isActiveAndEnabled()) return false;
    c->Refresh();  // a resize since the canvas's last update must not shift hits for a frame
    // The hit is filled in only past this point; after a false return it holds nothing new.
    if (!ContainsScreenPoint(p, ignoreClip)) return false;
    hit.layer = c->inFrontOfWorld ? 2 : 0;
    hit.order = c->sortingOrder;
    hit.depth = c->DrawIndex(transform());
    return true;
}

UiDrawItem Graphic::BaseItem(UiDrawKind kind) const {
    UiDrawItem item;
    item.kind = kind;
    item.objectName = gameObject().name();
    item.color = DrawColor();
    // Without a canvas the item keeps its default rectangle and order; only kind, name and colour
    // are set.
    if (Canvas* c = canvas()) {
        item.inFrontOfWorld = c->inFrontOfWorld;
        item.sortingOrder = c->sortingOrder;
        item.rect = ScreenRect();
        Rect clip;
        if (ClipInCanvas(clip)) {
            item.clipped = true;
            item.clip = c->CanvasToScreen(clip);
        }
    }
    return item;
}

}  // namespace Engine
