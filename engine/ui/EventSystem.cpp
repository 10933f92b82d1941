// Keyboard focus: which widget Tab, the arrow keys, Enter and Space act on, and where typed text
// goes. A widget can take focus only where the pointer could reach it, so buttons under an open
// dialog are skipped.
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextMeasurer.h"

namespace Engine {

namespace {
Vec2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

bool IsUnder(const GameObject* g, const GameObject& root) {
    for (const Transform* t = g != nullptr ? &g->transform() : nullptr; t != nullptr; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

// The best hit any raycast target of this object gives at the point.
bool HitOf(const GameObject& go, Vec2 p, RaycastHit& best) {
    bool any = false;
    for (auto& c : go.components()) {
        auto* target = dynamic_cast<IRaycastTarget*>(c.get());
        RaycastHit hit;
        if (target == nullptr || !c->isActiveAndEnabled() || !target->Raycast(p, hit)) continue;
        if (!any || best < hit) best = hit;
        any = true;
    }
    return any;
}
}  // namespace

EventSystem& EventSystem::Of(World& world) {
    if (Component* c = world.eventSystem.Get(); c != nullptr && !c->IsDestroying())
        return static_cast<EventSystem&>(*c);
    EventSystem* es = world.FindObjectOfType<EventSystem>(true);
    if (es == nullptr) {
        GameObject& go = world.CreateObject("EventSystem", nullptr, false);
        go.DontDestroyOnLoad();
        es = &go.AddComponent<EventSystem>();
    }
    world.eventSystem = Ref<Component>(es);
    return *es;
}

Selectable* EventSystem::focused() const { return focused_.Get(); }

EventSystem& EventSystem::Current() { return Of(CurrentWorld()); }

const TextMeasurer& EventSystem::textMeasurer() const {
    return measurer_ != nullptr ? *measurer_ : ApproximateTextMeasurer::Shared();
}

void EventSystem::SetFocus(Selectable* selectable) {
    Selectable* old = focused_.Get();
    if (old == selectable) return;
    focused_ = Ref<Selectable>(selectable);
    if (old != nullptr) {
        old->OnFocusLost();
        old->ApplyState();
    }
    if (selectable != nullptr) {
        selectable->OnFocusGained();
        selectable->ApplyState();
        // Bring a widget inside a scroll view into sight.
        for (const Transform* t = selectable->transform().parent(); t != nullptr; t = t->parent())
            if (ScrollRect* sr = t->gameObject().GetComponent<ScrollRect>()) {
                if (selectable->transform().IsRect()) sr->ScrollToShow(selectable->gameObject().rectTransform());
                break;
            }
    }
}

EventSystem::Probe EventSystem::ProbeFor(const Selectable& s) const {
    // A widget inside a scroll view is reachable when the scroll view is: it can be scrolled to.
    for (const Transform* t = s.transform().parent(); t != nullptr; t = t->parent())
        if (const ScrollRect* sr = t->gameObject().GetComponent<ScrollRect>())
            return {&t->gameObject(), sr->ViewportScreenRect()};
    return {&s.gameObject(), s.ScreenRect()};
}

bool EventSystem::IsReachable(const Probe& probe) const {
    if (probe.area.width <= 0 || probe.area.height <= 0) return false;
    const Vec2 p = Centre(probe.area);
    GameObject* picked = world().PickAt(p);
    if (picked == nullptr || IsUnder(picked, *probe.object)) return true;
    // Something else is hit there: the widget is covered when that lies above it.
    RaycastHit other;
    if (!HitOf(*picked, p, other)) return true;
    Canvas* c = Canvas::Of(*probe.object);
    if (c == nullptr) return false;
    const RaycastHit own{c->inFrontOfWorld ? 2 : 0, c->sortingOrder, c->DrawIndex(probe.object->transform())};
    return !(own < other);
}

bool EventSystem::IsReachable(const Selectable& s) const { return IsReachable(ProbeFor(s)); }

std::vector<Selectable*> EventSystem::FocusCandidates() const {
    // Widgets of one scroll view share one probe, so a map of hundreds of buttons costs one pick.
    std::map<const GameObject*, bool> scrollViews;
    std::vector<std::pair<Rect, Selectable*>> keyed;
    for (Selectable* s : world().FindObjectsOfType<Selectable>()) {
        if (!s->navigable || !s->IsInteractable()) continue;
        const Probe probe = ProbeFor(*s);
        bool reachable;
        if (probe.object != &s->gameObject()) {
            auto [it, fresh] = scrollViews.try_emplace(probe.object, false);
            if (fresh) it->second = IsReachable(probe);
            reachable = it->second;
        } else {
            reachable = IsReachable(probe);
        }
        if (reachable) keyed.push_back({s->ScreenRect(), s});
    }
    // Screen order: rows from the top, then left to right; centres within half a widget's height
    // count as one row.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const Vec2 ca = Centre(a.first), cb = Centre(b.first);
        const float rowTolerance = 0.5f * std::min(a.first.height, b.first.height);
        if (std::abs(ca.y - cb.y) > rowTolerance) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    std::vector<Selectable*> out;
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

void EventSystem::FocusNext() {
    const auto candidates = FocusCandidates();
    if (candidates.empty()) return;
    auto it = std::find(candidates.begin(), candidates.end(), focused());
    if (it == candidates.end() || ++it == candidates.end()) it = candidates.begin();
    SetFocus(*it);
}

void EventSystem::FocusTowards(float dx, float dy) {
    const auto candidates = FocusCandidates();
    if (candidates.empty()) return;
    Selectable* current = focused();
    if (current == nullptr) {
        SetFocus(candidates.front());
        return;
    }
    const Vec2 from = Centre(current->ScreenRect());
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : candidates) {
        if (s == current) continue;
        const Vec2 d = Centre(s->ScreenRect()) - from;
        const float along = d.x * dx + d.y * dy;
        if (along <= 0.5f) continue;
        const float across = std::abs(d.x * dy - d.y * dx);
        // Prefer the nearest widget in line with the direction over a nearer one off to a side.
        const float score = along + 2 * across;
        if (best == nullptr || score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    if (best != nullptr) SetFocus(best);
}

namespace {
// Whether this frame's arrow key came from a pad's d-pad or stick.
bool FromPad(const World& w, Key k) {
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        if (w.padButtonDown(static_cast<PadButton>(b)) && PadKey(static_cast<PadButton>(b)) == k) return true;
    return false;
}
}  // namespace

void EventSystem::Update() {
    World& w = world();
    Selectable* current = focused();
    if (current != nullptr && (!current->IsInteractable() || !current->navigable || !IsReachable(*current))) {
        ClearFocus();
        current = nullptr;
    }
    // A press anywhere but on the focused widget takes focus away from it.
    if (current != nullptr && w.mouseButtonDown() && !IsUnder(w.PickAt(w.mousePosition()), current->gameObject())) {
        ClearFocus();
        current = nullptr;
    }

    auto text = std::move(textQueue_);
    textQueue_.clear();
    if (current != nullptr)
        for (const std::string& t : text) current->OnTextInput(t);

    static constexpr Key keys[] = {Key::Tab,  Key::Left,  Key::Right, Key::Up,
                                   Key::Down, Key::Enter, Key::Space, Key::Backspace};
    for (Key k : keys) {
        if (!w.keyDown(k)) continue;
        current = focused();
        if (current != nullptr && current->OnFocusedKey(k)) continue;
        const bool arrow = k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down;
        if (k == Key::Tab) {
            FocusNext();
        } else if (arrow && arrowNavigation && current == nullptr && FromPad(w, k)) {
            // A pad has no Tab: its d-pad takes the first widget when none has focus.
            FocusNext();
        } else if (arrow && arrowNavigation && current != nullptr && !current->CapturesArrows()) {
            FocusTowards(k == Key::Left    ? -1.f
                         : k == Key::Right ? 1.f
                                           : 0.f,
                         k == Key::Down ? -1.f
                         : k == Key::Up ? 1.f
                                        : 0.f);
        } else if ((k == Key::Enter || k == Key::Space) && current != nullptr) {
            current->OnSubmit();
        }
    }
}

}  // namespace Engine
