// Base of the widgets a player operates: interactable flag, the pressed / focused / disabled
// look (by tint or by picture), and keyboard focus through the EventSystem.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
        Color selectedColor = {0.9f, 0.9f, 1.0f, 1};  // keyboard focus
        Color disabledColor = {0.78f, 0.78f, 0.78f, 0.5f};
    };
    struct SpriteState {
        Sprite pressedSprite;
        Sprite selectedSprite;
        Sprite disabledSprite;
    };
    enum class State { Normal, Selected, Pressed, Disabled };

    bool interactable = true;
    // Can take keyboard focus.
    bool navigable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    // The graphic that shows the state and takes the pointer; defaults to the Graphic on this
    // object.
    Ref<Graphic> targetGraphic;

    // Interactable, active and enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    bool IsFocused() const;
    State CurrentState() const;
    // Gives this widget keyboard focus.
    void Select();
    // The widget's rectangle on screen (its own object's rectangle).
    Rect ScreenRect() const;

    // Enter or Space while focused.
    virtual void OnSubmit() {}
    // Keys other than navigation while focused; true when used (then focus does not move).
    virtual bool OnFocusedKey(Key) { return false; }
    // Whether arrow keys belong to this widget while it is focused (a text field's cursor).
    virtual bool CapturesArrows() const { return false; }
    // Typed text while focused.
    virtual void OnTextInput(const std::string&) {}
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

    // Brings the look in line with the state now (it is also kept up every frame).
    void ApplyState();

protected:
    void Awake() override;
    // Looks again for the target graphic of a widget whose graphic was added after it.
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    Graphic* GetComponentOfOwner() const;
    bool pressed_ = false;
    int pressPointer_ = 0;
    Vec2 pressPosition_;  // the mouse's, to see a press turn into a drag
};

}  // namespace Engine
