// Pointer and key input: events queued by the backend, delivered at the start of a frame, and the
// per-frame queries (pressed or released this frame, back key down this frame).
#pragma once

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

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;  // movement since the previous event of this pointer
    bool dragging = false;  // moved beyond the click threshold since the press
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
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    // The back key: Escape on desktop, the system back button on Android.
    static bool GetBackDown() { return GetKeyDown(Key::Escape) || GetKeyDown(Key::Back); }
};

}  // namespace Engine
