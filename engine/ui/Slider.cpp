// The slider value, kept in range, and the rectangles that show it.
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"

namespace Engine {

// Keeps the slider's value inside its range and moves the x anchors of the fill and the handle to
// match. Presses and drags are turned into a share of the rectangle's width, and Left and Right
// into a step. Both then go through SetValue, which clamps, redraws and fires onValueChanged.
void Slider::Awake() {
    Selectable::Awake();
    value_ = Clamp(value_);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // Sorts the two ends because std::clamp needs lo <= hi, and minValue may be the larger one.
    // NaN or infinity becomes the lower end.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed range works: from 10 to 0, the value 4 gives
    // -6 / -10 = 0.6.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, std::clamp(n, 0.f, 1.f))); }

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float old = value_;
    SetValueWithoutNotify(v);
    // Compares after clamping, so dragging on past an end that is already reached fires nothing.
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    if (GameObject* f = fillRect.Get(); f != nullptr && f->transform().IsRect()) {
        RectTransform& rt = f->rectTransform();
        rt.anchorMin.x = 0;
        rt.anchorMax.x = n;
    }
    if (GameObject* h = handleRect.Get(); h != nullptr && h->transform().IsRect()) {
        RectTransform& rt = h->rectTransform();
        rt.anchorMin.x = rt.anchorMax.x = n;
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    Canvas* c = Canvas::Of(gameObject());
    if (c == nullptr || !transform().IsRect()) return;
    const Rect r = gameObject().rectTransform().CanvasRect();
    if (r.width <= 0) return;
    // With the left edge at -100 and a width of 200, a pointer at canvas x 50 gives 0.75.
    SetNormalizedValue((c->ScreenToCanvas(screen).x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) SetFromPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) SetFromPointer(data.position);
}

bool Slider::OnFocusedKey(Key key) {
    if (key != Key::Left && key != Key::Right) return false;
    const float step = (maxValue - minValue) * keyStep;
    SetValue(value_ + (key == Key::Right ? step : -step));
    return true;
}

}  // namespace Engine
