// A vertical scroll view: content moved inside a viewport by dragging (with inertia), by the
// mouse wheel and by Page Up / Page Down / Home / End, always kept within its ends. The view
// clips its content to the viewport. Give the view's object a graphic (it may be transparent)
// so that drags and the wheel over empty parts reach it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/ui/UiClipper.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

class ScrollRect : public Component,
                   public UiClipper,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    // The moving rectangle and the window it is seen through (this object when unset).
    Ref<GameObject> content;
    Ref<GameObject> viewport;
    bool vertical = true;
    bool inertia = true;
    // Fraction of the speed kept after one second of coasting.
    float decelerationRate = 0.135f;
    // Canvas units per wheel notch.
    float wheelStep = 120;
    // Share of the viewport height one Page Up / Page Down moves.
    float pageFraction = 0.9f;
    bool clipContent = true;
    // The new vertical normalized position after every change.
    UiEvent<float> onValueChanged;

    // 1 at the top of the content, 0 at its bottom.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    // How far the content's top is above the viewport's top, canvas units; 0 .. ScrollRange().
    float ScrollOffset() const;
    void SetScrollOffset(float offset);
    float ScrollRange() const;
    // Canvas units per second, positive while the content moves up.
    float velocity() const { return velocity_; }
    void StopMovement() { velocity_ = 0; }
    bool IsDragging() const { return dragging_; }
    // Scrolls the least distance that shows a rectangle under the content, margin included.
    void ScrollToShow(const RectTransform& child, float margin = 0);

    Rect ViewportCanvasRect() const;
    Rect ViewportScreenRect() const;
    bool ClipRect(Rect& canvasRect) const override;

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnScroll(Vec2 position, Vec2 delta) override;

protected:
    void Update() override;

private:
    RectTransform* contentRect() const;
    const RectTransform* viewportRect() const;
    float CanvasY(Vec2 screen) const;
    bool HasKeyboard() const;

    bool dragging_ = false;
    int dragPointer_ = 0;
    float dragStartPointer_ = 0;
    float dragStartOffset_ = 0;
    float velocity_ = 0;
    float previousOffset_ = 0;
    bool havePrevious_ = false;
};

}  // namespace Engine
