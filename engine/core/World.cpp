// One frame, in this order (tests depend on it):
//   1. Input: queued pointer events go to the topmost object under the pointer (canvases in
//      front, then sprites by sorting order, then canvases behind); presses, releases and keys of
//      this frame become the per-frame queries.
//   2. Start for components that have not started (those enabled and active), then Update for
//      every enabled component on an active object, in creation order.
//   3. Routines whose wait is over resume (seconds, next frame, condition; each wait is first
//      checked in the frame after it began); timed calls that are due run; tweens step (from the
//      frame after they were made) and fire their completion callbacks.
//   4. Render.
//   5. End of frame: routines waiting for it resume; deferred destroys happen (OnDisable,
//      OnDestroy, then Refs read as none); a requested scene load replaces the scene.
// Time: the first frame is at time 0; each later frame adds its step.
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace Engine {

World::World()
    : active_(std::make_unique<Scene>("", -1, false)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1, true)) {}

World::~World() {
    // Tear down without lifecycle calls into game code that may already be gone.
    routines_ = RoutineScheduler();
    tweens_.KillAll();
    components_.clear();
    kinds_.clear();
    updaters_.clear();
    raycastTargets_.clear();
    unstarted_.clear();
    objects_.clear();
}

World& CurrentWorld() {
    Runtime& rt = Runtime::Current();
    assert(rt.world != nullptr && "the runtime has no world");
    return *rt.world;
}

float Time::time() { return static_cast<float>(CurrentWorld().time()); }
float Time::deltaTime() { return CurrentWorld().deltaTime(); }
long long Time::frameCount() { return CurrentWorld().frameCount(); }

// ---------------------------------------------------------------- objects

GameObject& World::CreateObject(std::string name, Transform* parent, bool rect) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name), rect);
    GameObject& go = *owned;
    go.serial_ = ++serial_;
    go.scene_ = building_ != nullptr ? building_ : active_.get();
    objects_.push_back(std::move(owned));
    if (parent != nullptr) go.transform().SetParent(parent);
    return go;
}

const std::vector<std::pair<Component*, void*>>& World::Catch(KindList& list) const {
    // Components are only appended between compactions: the new ones are looked at; a
    // compaction starts the list again.
    if (list.version != compactions_) {
        list.found.clear();
        list.scanned = 0;
        list.version = compactions_;
    }
    for (; list.scanned < components_.size(); ++list.scanned) {
        Component* c = components_[list.scanned];
        // A failed cast is slow and fails again for every component of that kind.
        const std::type_info* kind = &typeid(*c);
        if (list.misses.contains(kind)) continue;
        if (void* t = list.cast(c))
            list.found.emplace_back(c, t);
        else
            list.misses.insert(kind);
    }
    return list.found;
}

void World::Attach(GameObject& owner, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = &owner;
    c.serial_ = ++serial_;
    // Most objects that have components have several.
    if (owner.components_.empty()) owner.components_.reserve(4);
    owner.components_.push_back(std::move(component));
    owner.ForgetKinds();
    components_.push_back(&c);
    ++componentsVersion_;
    updaters_.push_back(&c);
    // A cross-cast is slow and the answer is the same for every component of a kind.
    auto kind = raycastKinds_.find(&typeid(c));
    if (kind == raycastKinds_.end())
        kind = raycastKinds_.emplace(&typeid(c), dynamic_cast<IRaycastTarget*>(&c) != nullptr).first;
    if (kind->second) raycastTargets_.push_back(&c);
    if (batchDepth_ > 0) {
        pendingAwake_.push_back(Ref<Component>(&c));
        return;
    }
    if (owner.activeInHierarchy()) Awaken(c);
}

void World::Awaken(Component& c) {
    if (c.IsDestroying()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awakeOrder_ = ++awakeSerial_;
        unstarted_.push_back(&c);
        c.Awake();
    }
    if (c.enabled_ && !c.enabledCalled_ && !c.IsDestroying() && c.gameObject().activeInHierarchy()) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0) return;
    std::vector<Ref<Component>> pending;
    pending.swap(pendingAwake_);
    for (auto& ref : pending)
        if (Component* c = ref.Get(); c != nullptr && c->gameObject().activeInHierarchy()) Awaken(*c);
    // The next batch (often the next object from a template) reuses the room.
    pending.clear();
    if (pendingAwake_.empty()) pendingAwake_.swap(pending);
}

void World::SetHierarchyActive(GameObject& go, bool active) {
    // Visit children only where their own flag lets the change through. (A plain recursion: a
    // std::function here was an allocation for every block taken from the pool.)
    auto visit = [this, active](auto& self, GameObject& g) -> void {
        for (std::size_t i = 0; i < g.components_.size(); ++i) {
            Component& c = *g.components_[i];
            if (active) {
                if (batchDepth_ == 0) Awaken(c);
            } else {
                DisableComponent(c);
            }
        }
        if (g.transform().children().empty()) return;
        auto children = g.transform().children();
        for (Transform* child : children)
            if (child->gameObject().activeSelf_) self(self, child->gameObject());
    };
    visit(visit, go);
}

void World::DisableComponent(Component& c) {
    routines_.StopAll(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

void World::Destroy(Object* object) {
    if (object == nullptr || object->destroying_) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        auto mark = [](auto& self, GameObject& g) -> void {
            g.destroying_ = true;
            for (auto& c : g.components_) c->destroying_ = true;
            for (Transform* child : g.transform().children()) self(self, child->gameObject());
        };
        mark(mark, *go);
    } else {
        object->destroying_ = true;
    }
    destroyQueue_.push_back(object);
}

void World::DestroyComponentNow(Component& c) {
    routines_.StopAll(c);
    invokes_.Cancel(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    // Refs read as none from here; the memory goes when the lists are compacted.
    c.Handle()->object = nullptr;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        graveComponents_.push_back(std::move(*it));
        list.erase(it);
        c.gameObject_->ForgetKinds();
    }
    needsCompaction_ = true;
}

void World::DestroyNow(GameObject& go) {
    if (go.Handle()->object == nullptr) return;  // already gone with its parent
    go.destroying_ = true;
    // Children first, so that a parent's OnDestroy sees its subtree already gone.
    auto children = go.transform().children();
    for (Transform* child : children) DestroyNow(child->gameObject());
    go.transform().children_.clear();
    while (!go.components_.empty()) {
        Component& c = *go.components_.back();
        c.destroying_ = true;
        DestroyComponentNow(c);
    }
    // A parent on its way out drops all its children at once.
    if (Transform* p = go.transform().parent(); p != nullptr && !p->gameObject().destroying_)
        std::erase(p->children_, &go.transform());
    go.transform().parent_ = nullptr;
    go.Handle()->object = nullptr;
    needsCompaction_ = true;
}

// Removing dead entries in one pass keeps destroying a large scene linear in its size.
void World::Compact() {
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    auto dead = [](const Component* c) { return c->Handle()->object == nullptr; };
    std::erase_if(components_, dead);
    ++componentsVersion_;
    ++compactions_;
    std::erase_if(updaters_, dead);
    std::erase_if(raycastTargets_, dead);
    std::erase_if(unstarted_, dead);
    std::vector<std::unique_ptr<GameObject>> gone;
    for (auto& o : objects_)
        if (o->Handle()->object == nullptr) gone.push_back(std::move(o));
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
    graveComponents_.clear();
    gone.clear();
}

void World::ProcessDestroys() {
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Objects may have been destroyed already as children of others in the queue.
        std::vector<std::shared_ptr<ObjectHandle>> handles;
        for (Object* o : queue) handles.push_back(o->Handle());
        for (auto& h : handles) {
            Object* o = h->object;
            if (o == nullptr) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
    Compact();
}

GameObject* World::FindObject(std::string_view name, bool includeInactive) const {
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        GameObject& g = **it;
        if (g.destroying_ || g.name() != name) continue;
        if (includeInactive || g.activeInHierarchy()) return &g;
    }
    return nullptr;
}

// ---------------------------------------------------------------- templates

void World::RegisterTemplate(std::string name, TemplateFactory factory) {
    templates_[std::move(name)] = std::move(factory);
}

bool World::HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

GameObject* World::Instantiate(std::string_view templateName, Transform* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end()) {
        Log::Error("no template named " + std::string(templateName));
        return nullptr;
    }
    auto factory = it->second;
    BeginBatch();
    GameObject& go = factory(parent);
    EndBatch();
    return &go;
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(std::string name, SceneFactory factory, int loadFrames) {
    scenes_[std::move(name)] = {std::move(factory), std::max(1, loadFrames)};
}

bool World::HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

bool World::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("no scene named " + std::string(name));
        return false;
    }
    pendingLoad_ = std::string(name);
    return true;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        Log::Error("no scene named " + std::string(name));
        op->isDone = true;
        return op;
    }
    pendingAsync_.push_back({std::string(name), op, 0, it->second.loadFrames});
    return op;
}

void World::DoLoadScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return;
    // Everything outside the persistent scene goes, with its lifecycle calls.
    std::vector<Ref<GameObject>> doomed;
    for (auto& o : objects_)
        if (o->scene_ != persistent_.get() && o->transform().parent() == nullptr)
            doomed.push_back(Ref<GameObject>(o.get()));
    for (auto& ref : doomed)
        if (GameObject* g = ref.Get()) DestroyNow(*g);
    ProcessDestroys();

    auto scene = std::make_unique<Scene>(name, nextBuildIndex_++, false);
    Scene* raw = scene.get();
    active_ = std::move(scene);
    building_ = raw;
    BeginBatch();
    auto factory = it->second.factory;
    factory(*raw);
    building_ = nullptr;
    sceneLoadedFrame_ = frame_;
    EndBatch();
    for (auto& callback : std::vector(sceneLoaded_)) callback(*raw);
}

// ---------------------------------------------------------------- input

GameObject* World::PickAt(Vec2 screenPosition) const {
    GameObject* best = nullptr;
    RaycastHit bestHit{};
    for (Component* c : raycastTargets_) {
        if (!c->isActiveAndEnabled()) continue;
        auto* target = static_cast<IRaycastTarget*>(GameObject::CastTo<IRaycastTarget>(c));
        RaycastHit hit;
        if (!target->Raycast(screenPosition, hit)) continue;
        if (best == nullptr || bestHit < hit || bestHit == hit) {
            best = &c->gameObject();
            bestHit = hit;
        }
    }
    return best;
}

namespace {
// The nearest object, from `start` up through its parents, with a handler of kind H.
template <class H>
H* HandlerFor(GameObject* start) {
    for (GameObject* g = start; g != nullptr;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr) {
        for (auto& c : g->components())
            if (auto* h = static_cast<H*>(GameObject::CastTo<H>(c.get())); h != nullptr && c->isActiveAndEnabled())
                return h;
    }
    return nullptr;
}
}  // namespace

void World::QueuePad(PadEvent event) {
    const int b = static_cast<int>(event.button);
    if (b < 0 || b >= static_cast<int>(PadButton::Count)) return;
    padQueue_.push_back(event);
    if (const Key k = PadKey(event.button); k != Key::Unknown) keyQueue_.push_back({k, event.down});
}

void World::ProcessInput() {
    padDown_.fill(false);
    while (!padQueue_.empty()) {
        const PadEvent e = padQueue_.front();
        padQueue_.pop_front();
        const int b = static_cast<int>(e.button);
        if (e.down && !padHeld_[b]) padDown_[b] = true;
        padHeld_[b] = e.down;
    }
    mouseDownThisFrame_ = false;
    mouseUpThisFrame_ = false;
    pointerUpThisFrame_ = false;
    keysDown_.fill(false);
    keysUp_.fill(false);
    while (!keyQueue_.empty()) {
        KeyEvent e = keyQueue_.front();
        keyQueue_.pop_front();
        const int k = static_cast<int>(e.key);
        if (k <= 0 || k >= static_cast<int>(Key::Count)) continue;
        if (e.down) {
            if (!keysHeld_[k]) keysDown_[k] = true;
            keysHeld_[k] = true;
        } else {
            keysHeld_[k] = false;
            keysUp_[k] = true;
        }
    }
    while (!scrollQueue_.empty()) {
        auto [pos, delta] = scrollQueue_.front();
        scrollQueue_.pop_front();
        if (auto* h = HandlerFor<IScrollHandler>(PickAt(pos))) h->OnScroll(pos, delta);
    }
    while (!pointerQueue_.empty()) {
        PointerEvent e = pointerQueue_.front();
        pointerQueue_.pop_front();
        if (e.pointerId == 0) mousePosition_ = e.position;
        switch (e.phase) {
            case PointerPhase::Down: {
                if (e.pointerId == 0) {
                    mouseDownThisFrame_ = true;
                    mouseHeld_ = true;
                }
                GameObject* hit = PickAt(e.position);
                Press press{Ref<GameObject>(hit), e.position, e.position, false};
                presses_[e.pointerId] = press;
                if (hit != nullptr)
                    if (auto* h = HandlerFor<IPointerDownHandler>(hit))
                        h->OnPointerDown({e.pointerId, e.position, e.position, {}, false});
                break;
            }
            case PointerPhase::Move: {
                auto it = presses_.find(e.pointerId);
                if (it == presses_.end()) break;
                Press& p = it->second;
                const Vec2 delta = e.position - p.last;
                p.last = e.position;
                const bool wasDragging = p.dragging;
                if ((e.position - p.pressPosition).Length() > clickSlop) p.dragging = true;
                GameObject* target = p.target.Get();
                if (target == nullptr) break;
                PointerEventData data{e.pointerId, e.position, p.pressPosition, delta, p.dragging};
                if (p.dragging && !wasDragging)
                    if (auto* h = HandlerFor<IBeginDragHandler>(target)) h->OnBeginDrag(data);
                if (auto* h = HandlerFor<IDragHandler>(target)) h->OnDrag(data);
                break;
            }
            case PointerPhase::Up:
            case PointerPhase::Cancel: {
                pointerUpThisFrame_ = true;
                if (e.pointerId == 0) {
                    mouseUpThisFrame_ = true;
                    mouseHeld_ = false;
                }
                auto it = presses_.find(e.pointerId);
                if (it == presses_.end()) break;
                Press p = it->second;
                presses_.erase(it);
                GameObject* target = p.target.Get();
                if (target == nullptr) break;
                PointerEventData data{e.pointerId, e.position, p.pressPosition, e.position - p.last, p.dragging};
                if (auto* h = HandlerFor<IPointerUpHandler>(target)) h->OnPointerUp(data);
                if (p.dragging)
                    if (auto* h = HandlerFor<IEndDragHandler>(target)) h->OnEndDrag(data);
                if (e.phase == PointerPhase::Up && !p.dragging && p.target) {
                    // A click needs the release over the object that took the press.
                    auto* clickHandler = HandlerFor<IPointerClickHandler>(target);
                    auto* releasedOn = HandlerFor<IPointerClickHandler>(PickAt(e.position));
                    if (clickHandler != nullptr && clickHandler == releasedOn) clickHandler->OnPointerClick(data);
                }
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- the frame

namespace {
// Puts a parked component back into a list kept in `order`; during a pass over the list, the
// pass's index and end move with it, as it was on the list when the pass began.
template <class Order>
void Reinsert(std::vector<Component*>& list, Component& c, Order order, bool passing, std::size_t& index,
              std::size_t& end, bool& unsorted) {
    // Outside a pass the list is put in order once, before the next pass (a board takes many
    // blocks from the pool at once).
    if (!passing) {
        list.push_back(&c);
        unsorted = true;
        return;
    }
    auto at = std::lower_bound(list.begin(), list.end(), order(c),
                               [&](const Component* a, long long key) { return order(*a) < key; });
    const auto position = static_cast<std::size_t>(at - list.begin());
    list.insert(at, &c);
    ++end;
    if (position <= index) ++index;
}

template <class Order>
void Reorder(std::vector<Component*>& list, Order order, bool& unsorted) {
    if (!unsorted) return;
    unsorted = false;
    // The list was in order up to the components put back since: only that tail is sorted, then
    // merged in.
    auto less = [&](const Component* a, const Component* b) { return order(*a) < order(*b); };
    auto tail = std::is_sorted_until(list.begin(), list.end(), less);
    if (tail == list.end()) return;
    std::sort(tail, list.end(), less);
    std::inplace_merge(list.begin(), tail, list.end(), less);
}
}  // namespace

long long World::StartOrder(const Component& c) { return c.awakeOrder_; }
long long World::UpdateOrder(const Component& c) { return c.serial_; }

void World::UpdateComponents() {
    auto live = [](const Component* c) { return c->enabled_ && !c->destroying_ && c->gameObject_->hierarchyActive_; };
    if (!unstarted_.empty()) {
        // Up to the count at the start: a Start may make new components, which start next frame.
        // Those on inactive objects wait off the list, like the updates below.
        Reorder(unstarted_, StartOrder, unstartedUnsorted_);
        starting_ = true;
        startCount_ = unstarted_.size();
        for (startIndex_ = 0; startIndex_ < startCount_; ++startIndex_) {
            Component* c = unstarted_[startIndex_];
            if (c->started_ || !live(c)) continue;
            c->started_ = true;
            c->Start();
        }
        starting_ = false;
        std::erase_if(unstarted_, [](Component* c) {
            if (c->started_) return true;
            if (c->gameObject_->hierarchyActive_) return false;
            c->parkedStart_ = true;
            return true;
        });
    }
    // By index and up to the count at the start: components made during Update wait for the
    // next frame, and nothing leaves the list before the end of the frame.
    // Most components (images, texts, transforms' helpers) have no Update: after their first
    // frame they are not visited.
    // Components on inactive objects (the pooled blocks) are set aside too, and put back in
    // their place as soon as their object is active again (Unpark), even during this loop.
    Reorder(updaters_, UpdateOrder, updatersUnsorted_);
    updating_ = true;
    updateCount_ = updaters_.size();
    bool plain = false;
    bool dormant = false;
    for (updateIndex_ = 0; updateIndex_ < updateCount_; ++updateIndex_) {
        Component* c = updaters_[updateIndex_];
        if (!c->gameObject_->hierarchyActive_) {
            dormant = true;
            continue;
        }
        if (!c->started_ || !live(c)) continue;
        c->Update();
        plain = plain || !c->updates_;
    }
    updating_ = false;
    if (plain || dormant)
        std::erase_if(updaters_, [](Component* c) {
            if (!c->updates_) return true;
            if (c->gameObject_->hierarchyActive_) return false;
            c->parked_ = true;
            return true;
        });
}

void World::Unpark(Component& c) {
    if (c.parkedStart_) {
        c.parkedStart_ = false;
        if (!c.destroying_)
            Reinsert(unstarted_, c, StartOrder, starting_, startIndex_, startCount_, unstartedUnsorted_);
    }
    if (c.parked_) {
        c.parked_ = false;
        if (c.updates_ && !c.destroying_)
            Reinsert(updaters_, c, UpdateOrder, updating_, updateIndex_, updateCount_, updatersUnsorted_);
    }
}

void World::ApplicationQuit() {
    // A copy: a component may make or destroy objects while it hears the news.
    for (Component* c : std::vector<Component*>(components_))
        if (!c->IsDestroying()) c->OnApplicationQuit();
}

void World::Step(Micros dt) {
    Runtime* rt = Runtime::TryCurrent();
    assert(rt == nullptr || rt->world == this || rt->world == nullptr);
    (void)rt;
    if (frame_ > 0) now_ += static_cast<Micros>(static_cast<double>(dt) * timeScale);
    delta_ = frame_ > 0 ? static_cast<Micros>(static_cast<double>(dt) * timeScale) : 0;
    ++frame_;
    tweens_.SetFrame(frame_);

    ProcessInput();  // 1
    for (auto& hook : std::vector(beforeUpdate)) hook();
    UpdateComponents();  // 2
    routines_.Step(now_, frame_);  // 3
    invokes_.Step(now_, frame_);
    tweens_.Step(delta_, frame_);
    if (renderer_ != nullptr) renderer_->Render(*this);  // 4
    routines_.StepEndOfFrame(now_, frame_);  // 5
    ProcessDestroys();
    for (auto& pending : pendingAsync_) {
        if (pending.framesDone < pending.framesNeeded) ++pending.framesDone;
        pending.op->progress = 0.9f * static_cast<float>(pending.framesDone) / static_cast<float>(pending.framesNeeded);
    }
    if (!pendingLoad_.empty()) {
        std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        DoLoadScene(name);
    } else {
        for (std::size_t i = 0; i < pendingAsync_.size(); ++i) {
            auto& pending = pendingAsync_[i];
            if (pending.framesDone < pending.framesNeeded || !pending.op->allowSceneActivation) continue;
            auto op = pending.op;
            std::string name = pending.name;
            pendingAsync_.erase(pendingAsync_.begin() + static_cast<std::ptrdiff_t>(i));
            DoLoadScene(name);
            op->progress = 1;
            op->isDone = true;
            for (auto& callback : op->completed) callback();
            break;
        }
    }
}

}  // namespace Engine
