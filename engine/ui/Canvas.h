// A screen-space canvas: the root of a UI tree, laid out in canvas units against a reference
// resolution and scaled to the screen. A canvas sits in front of the world or behind it. Put it
// on a root object; one below another canvas is treated as part of that canvas.
#pragma once

#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class EventSystem;
class GameObject;
class RectTransform;
class Transform;

// How the reference resolution is fitted to a screen of another shape.
enum class ScreenMatchMode {
    Expand,  // the whole reference area stays visible; the canvas grows on the longer side
    Shrink,  // the canvas never exceeds the screen; parts of the reference may be cut
    MatchWidthOrHeight,  // blend of width (0) and height (1) by matchWidthOrHeight
};

class Canvas : public Component {
public:
    int sortingOrder = 0;
    bool inFrontOfWorld = true;
    Vec2 referenceResolution = {1080, 1920};
    ScreenMatchMode matchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas size in canvas units; also the size of the root rectangle.
    Vec2 Size() const;
    // Writes the current size into the root rectangle (done on Awake and every frame; call it
    // after changing the screen if layout is read before the next frame).
    void Refresh();

    Vec2 CanvasToScreen(Vec2 canvasPoint) const;
    Rect CanvasToScreen(Rect canvasRect) const;
    Vec2 ScreenToCanvas(Vec2 screenPoint) const;

    RectTransform& rectTransform() const;

    // Position of a transform of this canvas in draw order (parents before children, earlier
    // siblings before later ones); later draws on top. -1 when it is not under this canvas.
    long long DrawIndex(const Transform& t) const;

    // The world's EventSystem, found once and kept.
    EventSystem& eventSystem() const;

    // The canvas at the root of this object's hierarchy, or none.
    static Canvas* Of(const GameObject& go);

protected:
    void Awake() override;
    void Update() override;

private:
    void RebuildOrder() const;
    mutable std::unordered_map<const Transform*, long long> order_;
    mutable Ref<EventSystem> eventSystem_;
    mutable long long orderFrame_ = -1;
    mutable std::size_t orderObjects_ = 0;
};

}  // namespace Engine
