// Pointer and key input: events queued by the backend, delivered at the start of a frame, and the
// per-frame queries (pressed or released this frame, back key down this frame).
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int pointerId = 0;
    Vec2 position;  // screen pixels, origin at the lower left
};

// Keys the game cares about; backends map their own codes onto these.
enum class Key {
    Unknown,
    Escape,
    Back,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Tab,
    Backspace,
    F11,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Minus,
    U,
    Z,
    Control,  // either Ctrl key
    Count
};

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
};

// A game pad's buttons, named by their place (A at the bottom of the four, as on most pads).
// The d-pad, A and B also arrive as the keys they stand for (see PadKey), so menus, the map and
// the board work with a pad as they do with the keyboard; the others are asked for by name.
enum class PadButton { A, B, X, Y, Start, Back, Up, Down, Left, Right, Count };

struct PadEvent {
    PadButton button = PadButton::A;
    bool down = true;
};

// The key a pad button also presses: the d-pad the arrows, A Enter, B the back key; else Unknown.
Key PadKey(PadButton button);

// A pad's stick as four d-pad directions: a push past `press` holds a direction, easing back
// under `release` lets it go, so a stick resting near the edge of the dead zone does not flicker.
class StickDirections {
public:
    static constexpr float press = 0.5f;
    static constexpr float release = 0.3f;
    // The stick's new position (x to the right, y downwards, each -1 to 1): the direction
    // buttons that went down or up, in that order.
    std::vector<PadEvent> Move(float x, float y);

private:
    bool held_[4] = {false, false, false, false};  // up, down, left, right
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;  // movement since the previous event of this pointer
    bool dragging = false;  // moved beyond the click threshold since the press

    // A pointer that went straight from `press` to `position` in one step, for input that plays
    // a swipe on a block's own handlers (keys, taps).
    static PointerEventData Straight(Vec2 position, Vec2 press) {
        PointerEventData d;
        d.position = position;
        d.pressPosition = press;
        d.delta = position - press;
        d.dragging = position.x != press.x || position.y != press.y;
        return d;
    }
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(Vec2 position, Vec2 delta) = 0;
};

// Where a pointer hits: the highest (layer, order, depth) wins. UI canvases in front of the world
// use layer 2, the world's sprites layer 1, canvases behind the world layer 0.
struct RaycastHit {
    int layer = 0;
    long long order = 0;
    long long depth = 0;
    auto operator<=>(const RaycastHit&) const = default;
};

// A component that can be hit by the pointer (UI graphics, sprite colliders).
class IRaycastTarget {
public:
    virtual ~IRaycastTarget() = default;
    virtual bool Raycast(Vec2 screenPosition, RaycastHit& hit) const = 0;
};

// The per-frame queries, for the current runtime's world.
class Input {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    static Vec2 mousePosition();
    static bool GetKeyDown(Key key);
    // A game pad's button went down during this frame (any pad).
    static bool GetPadButtonDown(PadButton button);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    // The back key: Escape on desktop, the system back button on Android.
    static bool GetBackDown() { return GetKeyDown(Key::Escape) || GetKeyDown(Key::Back); }
};

}  // namespace Engine
