// The UI's per-world services: keyboard focus and its movement (Tab, arrow keys, Enter/Space),
// typed text for the focused text field, and the text measurer of the backend. One per world,
// made on first use and kept across scene loads.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class GameObject;
class Selectable;
class TextMeasurer;
class World;

class EventSystem : public Component {
public:
    static EventSystem& Of(World& world);
    // For the current runtime's world.
    static EventSystem& Current();

    // Arrow keys move focus (Tab always does); off where arrow keys mean something else.
    bool arrowNavigation = true;

    Selectable* focused() const;
    void SetFocus(Selectable* selectable);
    void ClearFocus() { SetFocus(nullptr); }

    // Widgets that can take focus now, in screen order (top to bottom, then left to right):
    // interactable, navigable, and not covered by another canvas or a later sibling.
    std::vector<Selectable*> FocusCandidates() const;
    // Moves focus as Tab does (wrapping) or towards a direction (dx, dy in screen terms).
    void FocusNext();
    void FocusTowards(float dx, float dy);

    // Typed text (UTF-8) from the backend, given to the focused text field next frame.
    void QueueText(std::string utf8) { textQueue_.push_back(std::move(utf8)); }

    // The backend's measurer; the approximate one when none is set. Not owned.
    void SetTextMeasurer(const TextMeasurer* measurer) { measurer_ = measurer; }
    const TextMeasurer& textMeasurer() const;

protected:
    void Update() override;

private:
    // Where the pointer could reach it: not covered by another canvas or a later sibling (for a
    // widget in a scroll view, the view itself must not be covered).
    bool IsReachable(const Selectable& s) const;
    struct Probe {
        const GameObject* object;  // the widget, or the scroll view holding it
        Rect area;  // screen pixels
    };
    Probe ProbeFor(const Selectable& s) const;
    bool IsReachable(const Probe& probe) const;
    Ref<Selectable> focused_;
    std::deque<std::string> textQueue_;
    const TextMeasurer* measurer_ = nullptr;
};

}  // namespace Engine
