// A push button: fires onClick when clicked (press and release over it without dragging) or
// when it has keyboard focus and Enter or Space is pressed.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    // Clicks the button as the player would; nothing when it is not interactable.
    void Press();

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override { Press(); }
};

}  // namespace Engine
