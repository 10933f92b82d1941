// A horizontal slider: a value between minValue and maxValue set by pressing or dragging along it
// (or Left / Right while focused), shown by a fill rectangle and a handle.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Slider : public Selectable, public IBeginDragHandler, public IDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Stretched from the left to the value (anchor max x follows the value).
    Ref<GameObject> fillRect;
    // Placed at the value (both x anchors follow it).
    Ref<GameObject> handleRect;
    // Share of the range one Left / Right key press moves.
    float keyStep = 0.1f;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(const PointerEventData& data) override;
    // Taken here so that a slider inside a scroll view does not scroll the view.
    void OnBeginDrag(const PointerEventData&) override {}
    void OnDrag(const PointerEventData& data) override;
    bool OnFocusedKey(Key key) override;
    bool CapturesArrows() const override { return false; }

protected:
    void Awake() override;

private:
    float Clamp(float v) const;
    void SetFromPointer(Vec2 screen);
    void UpdateVisuals();
    float value_ = 0;
};

}  // namespace Engine
