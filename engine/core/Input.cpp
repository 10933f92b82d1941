/*
 * Answers input queries from the current world's state and turns a pad's buttons and stick into
 * keys and direction presses. The queries keep nothing themselves; a StickDirections remembers
 * which directions it holds between moves.
 */
#include "engine/core/Input.h"

#include "engine/core/World.h"

namespace Engine {

// Button 0 is the only one known; any other number answers false.
bool Input::GetMouseButtonDown(int button) { return button == 0 && CurrentWorld().mouseButtonDown(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && CurrentWorld().mouseButtonUp(); }
bool Input::GetMouseButton(int button) { return button == 0 && CurrentWorld().mouseButtonHeld(); }
Vec2 Input::mousePosition() { return CurrentWorld().mousePosition(); }
bool Input::GetKeyDown(Key key) { return CurrentWorld().keyDown(key); }
bool Input::GetPadButtonDown(PadButton button) { return CurrentWorld().padButtonDown(button); }

Key PadKey(PadButton button) {
    switch (button) {
        case PadButton::Up:
            return Key::Up;
        case PadButton::Down:
            return Key::Down;
        case PadButton::Left:
            return Key::Left;
        case PadButton::Right:
            return Key::Right;
        case PadButton::A:
            return Key::Enter;
        case PadButton::B:
            return Key::Escape;
        default:
            return Key::Unknown;
    }
}

std::vector<PadEvent> StickDirections::Move(float x, float y) {
    // Along each axis, how far towards each of its two directions.
    const float toward[4] = {-y, y, -x, x};
    // In the order of toward and held_, as one index serves all three.
    static constexpr PadButton buttons[4] = {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::Right};
    std::vector<PadEvent> ups, downs;
    for (int i = 0; i < 4; ++i) {
        // With press 0.5 and release 0.3, a push to 0.6 holds, easing to 0.4 changes nothing and
        // 0.2 lets go.
        if (held_[i] && toward[i] < release) {
            held_[i] = false;
            ups.push_back({buttons[i], false});
        } else if (!held_[i] && toward[i] > press) {
            held_[i] = true;
            downs.push_back({buttons[i], true});
        }
    }
    // Releases go first: a flick from left to right reports Left up before Right down.
    ups.insert(ups.end(), downs.begin(), downs.end());
    return ups;
}
bool Input::GetKey(Key key) { return CurrentWorld().keyHeld(key); }
bool Input::GetKeyUp(Key key) { return CurrentWorld().keyUp(key); }

}  // namespace Engine
