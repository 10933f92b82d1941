// Collects the canvases' graphics in the order a renderer draws them.
#include "engine/ui/UiDrawList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawLayer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiClipper.h"

namespace Engine {

namespace {
// Builds the UI draw list by walking each root canvas's object tree, parents before children.
// Canvases are sorted first, then each gets its own CanvasWalk, which narrows the clip on the way
// down and skips graphics that cannot be seen. Subtrees on a higher DrawLayer are set aside and
// walked in later passes, lowest layer first. The focused graphic's items are marked, and a ring
// is added after its object's children.
Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not overlap give a zero size instead of a negative one, which the walk
    // takes as nothing visible.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The keyboard focus mark: a light ring with a dark ring round it, just outside the widget.
// One of the two stands out against any background, light or dark.
void AddFocusRing(std::vector<UiDrawItem>& out, const UiDrawItem& of, const Rect& r) {
    // A twentieth of the shorter side, kept between 2 and 8 pixels: a 400 by 60 widget gets 3.
    const float t = std::clamp(std::min(r.width, r.height) * 0.05f, 2.f, 8.f);
    auto frame = [&](float inset, Color color) {
        const float x0 = r.x - inset - t, y0 = r.y - inset - t;
        const float w = r.width + 2 * (inset + t), h = r.height + 2 * (inset + t);
        // The upright bars are shortened by t at both ends so that they do not overlap the level
        // bars at the corners.
        const Rect bars[4] = {
            {x0, y0, w, t}, {x0, y0 + h - t, w, t}, {x0, y0 + t, t, h - 2 * t}, {x0 + w - t, y0 + t, t, h - 2 * t}};
        for (const Rect& b : bars) {
            UiDrawItem item;
            item.objectName = of.objectName + "#focus";
            item.inFrontOfWorld = of.inFrontOfWorld;
            item.sortingOrder = of.sortingOrder;
            item.rect = b;
            item.clipped = of.clipped;
            item.clip = of.clip;
            item.color = color;
            out.push_back(item);
        }
    };
    // The rings touch without overlapping. With t at 4, the light one covers 2 to 6 pixels outside
    // the widget and the dark one 6 to 10.
    frame(t * 0.5f, Color::White());
    frame(t * 1.5f, Color{0.06f, 0.05f, 0.1f, 1});
}
}  // namespace

namespace {
// One canvas's walk. Clipping is carried down the walk, so that the many graphics scrolled out
// of a view cost one rectangle each. Subtrees of a later layer wait, with the clip they had.
struct CanvasWalk {
    struct Later {
        int layer;
        GameObject* g;
        bool clipped;
        Rect clip;
    };
    CanvasWalk(std::vector<UiDrawItem>& into, const Graphic* focused) : out(into), focusedGraphic(focused) {}

    std::vector<UiDrawItem>& out;
    const Graphic* focusedGraphic;
    std::vector<Later> later;
    // The layer being drawn. It starts at 0, so subtrees with a layer of 0 or less are drawn in
    // place.
    int pass = 0;
    UiDrawItem ring;
    Rect ringRect;
    const GameObject* ringOf = nullptr;

    void Walk(GameObject& g, bool clipped, Rect clip) {
        if (!g.activeSelf()) return;
        if (const auto* l = g.GetComponent<DrawLayer>(); l != nullptr && l->enabled() && l->layer > pass) {
            later.push_back({l->layer, &g, clipped, clip});
            return;
        }
        // Clippers are applied before the graphics, so a clipper also limits graphics on its own
        // object. Several clippers narrow the area together.
        for (UiClipper* clipper : g.GetComponents<UiClipper>()) {
            Rect r;
            // UiClipper has no enabled state of its own, so the cast reaches the Component side of
            // the same object. A class that implements UiClipper must therefore also be a
            // Component.
            if (!dynamic_cast<const Component*>(clipper)->isActiveAndEnabled() || !clipper->ClipRect(r)) continue;
            clip = clipped ? Intersection(clip, r) : r;
            clipped = true;
        }
        for (Graphic* graphic : g.GetComponents<Graphic>()) {
            if (!graphic->isActiveAndEnabled() || graphic->DrawColor().a <= 0) continue;
            if (!g.transform().IsRect()) continue;
            const Rect r = g.rectTransform().CanvasRect();
            if (r.width <= 0 || r.height <= 0) continue;
            if (clipped) {
                const Rect seen = Intersection(r, clip);
                if (seen.width <= 0 || seen.height <= 0) continue;
            }
            // Remembers where this graphic's items begin, as one graphic may add several, such as
            // a text with many lines.
            const std::size_t first = out.size();
            graphic->AddDrawItems(out);
            if (graphic == focusedGraphic && out.size() > first) {
                float x0 = out[first].rect.x, y0 = out[first].rect.y;
                float x1 = x0 + out[first].rect.width, y1 = y0 + out[first].rect.height;
                for (std::size_t i = first; i < out.size(); ++i) {
                    out[i].focused = true;
                    x0 = std::min(x0, out[i].rect.x);
                    y0 = std::min(y0, out[i].rect.y);
                    x1 = std::max(x1, out[i].rect.x + out[i].rect.width);
                    y1 = std::max(y1, out[i].rect.y + out[i].rect.height);
                }
                // The first item lends the ring its name, sorting order and clip, while the
                // rectangle covers all of the graphic's items.
                ring = out[first];
                ringRect = {x0, y0, x1 - x0, y1 - y0};
                ringOf = &g;
            }
        }
        // The clip is passed by value, so what a child narrows does not affect its siblings.
        for (Transform* child : g.transform().children()) Walk(child->gameObject(), clipped, clip);
        // After the widget's own children, so its label or icon never covers the mark.
        if (ringOf == &g) {
            AddFocusRing(out, ring, ringRect);
            ringOf = nullptr;
        }
    }

    void Run(GameObject& root) {
        Walk(root, false, {});
        while (!later.empty()) {
            // Takes the lowest waiting layer. Walk sets aside only layers above `pass`, so the
            // pass number rises each time and the loop ends. With 2, 5 and 2 waiting, both 2s are
            // walked in the order found, then 5; a layer 3 found inside a 2 still comes before the
            // 5.
            pass = std::min_element(later.begin(), later.end(), [](const Later& a, const Later& b) {
                       return a.layer < b.layer;
                   })->layer;
            std::vector<Later> now;
            std::vector<Later> rest;
            // Splits the list before walking, because Walk appends to `later` and would invalidate
            // a loop running over it.
            for (const Later& l : later) (l.layer == pass ? now : rest).push_back(l);
            later = std::move(rest);
            for (const Later& l : now) Walk(*l.g, l.clipped, l.clip);
        }
    }
};
}  // namespace

void CollectUiDrawList(World& world, std::vector<UiDrawItem>& out) {
    out.clear();
    std::vector<Canvas*> canvases;
    // Only canvases without a parent start a walk; one nested below another is reached through its
    // parent's tree, and starting there too would draw it twice.
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->transform().parent() == nullptr) canvases.push_back(c);
    // Newest first from the search; older canvases draw first among equals.
    std::reverse(canvases.begin(), canvases.end());
    // The sort must be stable to keep the reversed order among canvases that share a side of the
    // world and a sorting order.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->inFrontOfWorld != b->inFrontOfWorld) return !a->inFrontOfWorld;
        return a->sortingOrder < b->sortingOrder;
    });
    const Graphic* focusedGraphic = nullptr;
    if (!canvases.empty())
        if (Selectable* f = canvases.front()->eventSystem().focused()) focusedGraphic = f->targetGraphic.Get();
    for (Canvas* c : canvases) {
        c->Refresh();
        // A new walk for each canvas keeps layers local: a high layer in one canvas does not rise
        // above the canvases drawn after it.
        CanvasWalk walk{out, focusedGraphic};
        walk.Run(c->gameObject());
    }
}

std::vector<UiDrawItem> CollectUiDrawList(World& world) {
    std::vector<UiDrawItem> out;
    CollectUiDrawList(world, out);
    return out;
}

}  // namespace Engine
