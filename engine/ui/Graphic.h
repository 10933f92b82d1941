// Base of everything a canvas draws: colour, whether it takes the pointer, and the hit test that
// the world's pointer routing uses (canvas layer, then sorting order, then draw order).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/ui/UiDrawItem.h"

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public Component, public IRaycastTarget {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplied into the colour when drawn; set by the widget that drives this graphic
    // (a button's pressed or disabled look), so the scene's colour is never overwritten.
    Color tint = Color::White();

    RectTransform& rectTransform() const;
    Canvas* canvas() const;
    Color DrawColor() const;

    // The rectangle in screen pixels (lower-left origin).
    Rect ScreenRect() const;
    // The visible part in canvas coordinates after the clippers above it; false when nothing
    // is visible.
    bool VisibleCanvasRect(Rect& out) const;
    // Under the point on screen (clipping counted unless ignoreClip).
    bool ContainsScreenPoint(Vec2 screenPoint, bool ignoreClip = false) const;

    bool Raycast(Vec2 screenPosition, RaycastHit& hit) const override;
    // As Raycast, optionally ignoring clippers (used to ask whether something is covered).
    bool RaycastWith(Vec2 screenPosition, RaycastHit& hit, bool ignoreClip) const;

    // Appends what this graphic draws, in screen pixels.
    virtual void AddDrawItems(std::vector<UiDrawItem>& out) const = 0;

protected:
    // The common part of a draw item: kind, canvas order, rectangle, clip, colour.
    UiDrawItem BaseItem(UiDrawKind kind) const;
    // The clip area in canvas coordinates, if any clipper sits above this graphic.
    bool ClipInCanvas(Rect& clip) const;
};

}  // namespace Engine
