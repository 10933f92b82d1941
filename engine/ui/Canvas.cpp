// Canvas scaling and the draw order of a canvas's tree.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/DrawLayer.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

float Canvas::ScaleFactor() const {
    const ScreenInfo& s = world().screen;
    const float w = static_cast<float>(std::max(1, s.width));
    const float h = static_cast<float>(std::max(1, s.height));
    const float rx = referenceResolution.x > 0 ? w / referenceResolution.x : 1;
    const float ry = referenceResolution.y > 0 ? h / referenceResolution.y : 1;
    switch (matchMode) {
        case ScreenMatchMode::Expand:
            return std::min(rx, ry);
        case ScreenMatchMode::Shrink:
            return std::max(rx, ry);
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blend in log space, so that halfway between width and height is fair to both.
            const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
            return std::exp2(std::lerp(std::log2(rx), std::log2(ry), m));
        }
    }
    return 1;
}

Vec2 Canvas::Size() const {
    const ScreenInfo& s = world().screen;
    const float f = ScaleFactor();
    return {static_cast<float>(s.width) / f, static_cast<float>(s.height) / f};
}

RectTransform& Canvas::rectTransform() const { return gameObject().rectTransform(); }

void Canvas::Refresh() {
    // A canvas under another is laid out (and sorted) as part of the root canvas.
    if (!transform().IsRect() || transform().parent() != nullptr) return;
    RectTransform& rt = rectTransform();
    rt.sizeDelta = Size();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
}

void Canvas::Awake() {
    if (!transform().IsRect()) {
        Log::Error("Canvas on " + gameObject().name() + " needs a UI object (made with CreateUI)");
        SetEnabled(false);
        return;
    }
    if (transform().parent() != nullptr)
        Log::Warning("Canvas on " + gameObject().name() +
                     " is not at the root; it is laid out and sorted as part of its root canvas");
    Refresh();
    eventSystem();
}

EventSystem& Canvas::eventSystem() const {
    if (EventSystem* es = eventSystem_.Get()) return *es;
    EventSystem& es = EventSystem::Of(world());
    eventSystem_ = Ref<EventSystem>(&es);
    return es;
}

void Canvas::Update() { Refresh(); }

Vec2 Canvas::CanvasToScreen(Vec2 p) const { return p * ScaleFactor(); }

Rect Canvas::CanvasToScreen(Rect r) const {
    const float f = ScaleFactor();
    return {r.x * f, r.y * f, r.width * f, r.height * f};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
    const float f = ScaleFactor();
    return {p.x / f, p.y / f};
}

void Canvas::RebuildOrder() const {
    order_.clear();
    long long next = 0;
    // The order the draw list draws in: later layers after the rest (see DrawLayer).
    std::vector<std::pair<int, const Transform*>> later;
    int pass = 0;
    std::function<void(const Transform&)> walk = [&](const Transform& t) {
        if (const auto* l = t.gameObject().GetComponent<DrawLayer>(); l != nullptr && l->enabled() && l->layer > pass) {
            later.emplace_back(l->layer, &t);
            return;
        }
        order_[&t] = next++;
        for (const Transform* c : t.children()) walk(*c);
    };
    walk(transform());
    while (!later.empty()) {
        std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        pass = later.front().first;
        std::vector<const Transform*> now;
        std::size_t k = 0;
        while (k < later.size() && later[k].first == pass) now.push_back(later[k++].second);
        later.erase(later.begin(), later.begin() + static_cast<long>(k));
        for (const Transform* t : now) walk(*t);
    }
}

long long Canvas::DrawIndex(const Transform& t) const {
    // The tree changes between frames (and between steps in tests), so the order is rebuilt
    // when the frame or the number of objects changes; a reorder of siblings within one frame
    // is seen from the next.
    const long long frame = world().frameCount();
    const std::size_t objects = world().ObjectCount();
    if (frame != orderFrame_ || objects != orderObjects_ || order_.empty()) {
        RebuildOrder();
        orderFrame_ = frame;
        orderObjects_ = objects;
    }
    auto it = order_.find(&t);
    return it == order_.end() ? -1 : it->second;
}

Canvas* Canvas::Of(const GameObject& go) {
    const Transform* t = &go.transform();
    while (t->parent() != nullptr) t = t->parent();
    return t->gameObject().GetComponent<Canvas>();
}

}  // namespace Engine
