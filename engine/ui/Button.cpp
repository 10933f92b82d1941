// Clicks from the pointer and from the keyboard end in the same place.
#include "engine/ui/Button.h"

namespace Engine {

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace Engine
