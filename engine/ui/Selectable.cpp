// The look of a widget's state and its part in keyboard focus.
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace Engine {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponentOfOwner());
    // The returned reference is unused; the call is made because the event system comes into being
    // on first use.
    if (Canvas* c = Canvas::Of(gameObject()))
        c->eventSystem();
    else
        EventSystem::Of(world());
    ApplyState();
}

// Looks again for a graphic that was added to the object after Awake; a target already set is
// kept.
void Selectable::Start() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponentOfOwner());
    ApplyState();
}

Graphic* Selectable::GetComponentOfOwner() const { return gameObject().GetComponent<Graphic>(); }

bool Selectable::IsInteractable() const { return interactable && isActiveAndEnabled(); }

bool Selectable::IsFocused() const {
    Canvas* c = Canvas::Of(gameObject());
    EventSystem& es = c != nullptr ? c->eventSystem() : EventSystem::Of(world());
    return es.focused() == this;
}

// The order of the checks is the priority: a focused widget being pressed shows Pressed, and a
// disabled one shows Disabled whatever else holds.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (IsFocused()) return State::Selected;
    return State::Normal;
}

void Selectable::Select() {
    Canvas* c = Canvas::Of(gameObject());
    EventSystem& es = c != nullptr ? c->eventSystem() : EventSystem::Of(world());
    es.SetFocus(this);
}

// The target graphic may sit on another object, and its rectangle then stands for the widget.
// Without one the widget's own rectangle is used, or an empty one when it has no canvas.
Rect Selectable::ScreenRect() const {
    if (Graphic* g = targetGraphic.Get()) return g->ScreenRect();
    Canvas* c = Canvas::Of(gameObject());
    if (c == nullptr || !transform().IsRect()) return {};
    return c->CanvasToScreen(gameObject().rectTransform().CanvasRect());
}

void Selectable::OnPointerDown(const PointerEventData& data) {
    // The first pointer owns the press; a second finger is ignored until the first is done.
    if (!IsInteractable() || pressed_) return;
    pressed_ = true;
    pressPointer_ = data.pointerId;
    pressPosition_ = data.position;
    ApplyState();
}

void Selectable::OnPointerUp(const PointerEventData& data) {
    // Only the pointer that began the press ends it, so another finger lifting leaves the look
    // alone.
    if (!pressed_ || data.pointerId != pressPointer_) return;
    pressed_ = false;
    ApplyState();
}

void Selectable::Update() {
    // A press that became a drag (a scroll) no longer looks pressed; it will not click either.
    if (pressed_ && pressPointer_ == 0) {
        const World& w = world();
        // The world's mouse state describes pointer 0 only, hence the check above; a press by
        // another pointer lasts until its release or until the widget is disabled. Movement of
        // exactly clickSlop still counts as a press.
        if (!w.mouseButtonHeld() || (w.mousePosition() - pressPosition_).Length() > w.clickSlop) pressed_ = false;
    }
    // Reapplied on each update because focus or interactable can change without a pointer event
    // here.
    ApplyState();
}

void Selectable::OnDisable() {
    // Drops the press so that the widget does not come back looking pressed if the release is
    // missed.
    pressed_ = false;
    ApplyState();
}

void Selectable::ApplyState() {
    Graphic* g = targetGraphic.Get();
    if (g == nullptr) return;
    const State state = CurrentState();
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint:
            g->tint = state == State::Disabled   ? colors.disabledColor
                      : state == State::Pressed  ? colors.pressedColor
                      : state == State::Selected ? colors.selectedColor
                                                 : colors.normalColor;
            break;
        case Transition::SpriteSwap:
            // A target that is not an Image is left as it is. In the normal state, or when the
            // state's sprite is empty, the override is empty and activeSprite falls back to the
            // image's own sprite.
            if (auto* image = dynamic_cast<Image*>(g))
                image->overrideSprite = state == State::Disabled   ? spriteState.disabledSprite
                                        : state == State::Pressed  ? spriteState.pressedSprite
                                        : state == State::Selected ? spriteState.selectedSprite
                                                                   : Sprite{};
            break;
    }
}

}  // namespace Engine
