// An on/off switch: a click (or Enter / Space while focused) flips it; its check graphic shows
// while it is on.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override;

protected:
    void Awake() override;

private:
    void UpdateGraphic();
    bool isOn_ = true;
};

}  // namespace Engine
