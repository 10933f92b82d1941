// The world: every live object, the scenes, and the one frame loop that drives components,
// routines, timed calls, tweens, input and rendering. The frame order is written down in
// World.cpp, where it is implemented.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/InvokeScheduler.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Renderer;

// A scene load in the background: progress rises over frames to 0.9, then the scene is switched
// in at the end of a frame once activation is allowed.
class AsyncOperation {
public:
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    std::vector<std::function<void()>> completed;
};

struct ScreenInfo {
    int width = 1080;
    int height = 1920;
    Rect safeArea = {0, 0, 1080, 1920};  // pixels, lower-left origin
    float dpi = 160;
};

class World {
public:
    using SceneFactory = std::function<void(Scene&)>;
    using TemplateFactory = std::function<GameObject&(Transform* parent)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects
    GameObject& CreateObject(std::string name, Transform* parent, bool rect);
    // Deferred to the end of the frame; a destroyed object's Refs then read as none.
    void Destroy(Object* object);
    // The UI's event system once made (one per world), so that finding it is not a search.
    Ref<Component> eventSystem;
    // Finds components of a kind in active objects, newest first.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        const auto& found = OfType<T>();
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            const Component* c = it->first;
            if (c->IsDestroying()) continue;
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            out.push_back(static_cast<T*>(it->second));
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        const auto& found = OfType<T>();
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            const Component* c = it->first;
            if (c->IsDestroying()) continue;
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            return static_cast<T*>(it->second);
        }
        return nullptr;
    }
    // Changes whenever a component is added or a destroyed one is let go: what was found in the
    // world's components holds until it changes.
    std::uint64_t componentsVersion() const { return componentsVersion_; }
    GameObject* FindObject(std::string_view name, bool includeInactive = false) const;
    std::size_t ObjectCount() const { return objects_.size(); }

    // Objects made inside a batch are awoken together when the outermost batch ends, as if the
    // whole scene or template had been loaded at once.
    void BeginBatch();
    void EndBatch();

    // ---- templates (object recipes built by code)
    void RegisterTemplate(std::string name, TemplateFactory factory);
    bool HasTemplate(std::string_view name) const;
    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);

    // ---- scenes
    void RegisterScene(std::string name, SceneFactory factory, int loadFrames = 8);
    bool HasScene(std::string_view name) const;
    // Replaces every object that does not survive scene loads, at the end of this frame.
    bool LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    Scene& activeScene() const { return *active_; }
    Scene& persistentScene() const { return *persistent_; }
    // Called after a scene has been loaded and awoken.
    void OnSceneLoaded(std::function<void(Scene&)> callback) { sceneLoaded_.push_back(std::move(callback)); }

    // ---- the frame
    void Step(Micros dt);
    // The application is quitting: every live component hears it once, before the world goes.
    void ApplicationQuit();
    long long frameCount() const { return frame_; }
    // The frame at whose end a scene was last loaded; 0 before the first.
    long long sceneLoadedFrame() const { return sceneLoadedFrame_; }
    Micros nowMicros() const { return now_; }
    Micros deltaMicros() const { return delta_; }
    double time() const { return static_cast<double>(now_) / 1e6; }
    float deltaTime() const { return static_cast<float>(delta_) / 1e6f; }
    float timeScale = 1;

    RoutineScheduler& routines() { return routines_; }
    InvokeScheduler& invokes() { return invokes_; }
    TweenManager& tweens() { return tweens_; }

    // ---- input
    void QueuePointer(PointerEvent event) { pointerQueue_.push_back(event); }
    void QueueKey(KeyEvent event) { keyQueue_.push_back(event); }
    // A pad button; the d-pad, A and B are queued as their keys too (PadKey).
    void QueuePad(PadEvent event);
    void QueueScroll(Vec2 position, Vec2 delta) { scrollQueue_.push_back({position, delta}); }
    // Where a pointer would land now: the topmost raycast target's object, or none.
    GameObject* PickAt(Vec2 screenPosition) const;
    bool mouseButtonDown() const { return mouseDownThisFrame_; }
    bool mouseButtonUp() const { return mouseUpThisFrame_; }
    // Any pointer, the mouse or a finger, was released during this frame.
    bool pointerReleased() const { return pointerUpThisFrame_; }
    bool mouseButtonHeld() const { return mouseHeld_; }
    Vec2 mousePosition() const { return mousePosition_; }
    bool keyDown(Key key) const { return keysDown_[static_cast<int>(key)]; }
    bool keyHeld(Key key) const { return keysHeld_[static_cast<int>(key)]; }
    bool keyUp(Key key) const { return keysUp_[static_cast<int>(key)]; }
    bool padButtonDown(PadButton b) const { return padDown_[static_cast<int>(b)]; }
    bool padButtonHeld(PadButton b) const { return padHeld_[static_cast<int>(b)]; }
    // Movement beyond this many pixels turns a press into a drag, which no longer clicks.
    float clickSlop = 12;

    // The camera that draws the world, kept by the camera itself while it is enabled.
    Ref<Component> mainCamera;

    // ---- screen and output
    ScreenInfo screen;
    void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }

    // Called once per frame after input, before Start and Update (for backends' cursors etc.).
    std::vector<std::function<void()>> beforeUpdate;

private:
    friend class GameObject;
    friend class Component;

    struct SceneEntry {
        SceneFactory factory;
        int loadFrames;
    };
    struct PendingAsync {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int framesDone = 0;
        int framesNeeded = 1;
    };
    struct Press {
        Ref<GameObject> target;
        Vec2 pressPosition;
        Vec2 last;
        bool dragging = false;
    };

    void Attach(GameObject& owner, std::unique_ptr<Component> component);
    void Awaken(Component& c);
    void SetHierarchyActive(GameObject& go, bool active);
    void DisableComponent(Component& c);
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void ProcessDestroys();
    void Compact();
    void DoLoadScene(const std::string& name);
    void ProcessInput();
    void UpdateComponents();
    void Unpark(Component& c);
    static long long StartOrder(const Component& c);
    static long long UpdateOrder(const Component& c);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order
    // The components of one kind, in creation order, each with its pointer as that kind: kept
    // from search to search, since a scan that casts every component is a frame's largest cost.
    struct KindList {
        const std::type_info* type = nullptr;
        void* (*cast)(Component*) = nullptr;
        std::size_t scanned = 0;  // components_ looked at so far
        std::uint64_t version = 0;  // of the last compaction seen
        std::vector<std::pair<Component*, void*>> found;
        std::unordered_set<const std::type_info*> misses;  // kinds that are not this one
    };
    template <class T>
    const std::vector<std::pair<Component*, void*>>& OfType() const {
        for (KindList& list : kinds_)
            if (list.type == &typeid(T)) return Catch(list);
        KindList& list = kinds_.emplace_back();
        list.type = &typeid(T);
        list.cast = [](Component* c) -> void* { return GameObject::CastTo<T>(c); };
        return Catch(list);
    }
    const std::vector<std::pair<Component*, void*>>& Catch(KindList& list) const;
    // A deque: lists stay where they are while others are added.
    mutable std::deque<KindList> kinds_;
    std::uint64_t componentsVersion_ = 1;
    std::uint64_t compactions_ = 0;
    // The same, less those without an Update of their own and those set aside while their object
    // is inactive (parked).
    std::vector<Component*> updaters_;
    bool updating_ = false;
    std::size_t updateIndex_ = 0;
    std::size_t updateCount_ = 0;
    std::vector<Component*> raycastTargets_;  // the components that are IRaycastTarget, creation order
    std::unordered_map<const std::type_info*, bool> raycastKinds_;  // whether a kind is one
    std::vector<Component*> unstarted_;  // awoken, Start not yet run, in the order they woke
    long long awakeSerial_ = 0;
    bool unstartedUnsorted_ = false;
    bool updatersUnsorted_ = false;
    bool starting_ = false;
    std::size_t startIndex_ = 0;
    std::size_t startCount_ = 0;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Object*> destroyQueue_;
    std::vector<std::unique_ptr<Component>> graveComponents_;  // destroyed, freed at the next compaction
    bool needsCompaction_ = false;
    int batchDepth_ = 0;
    long long serial_ = 0;

    std::map<std::string, TemplateFactory, std::less<>> templates_;
    std::map<std::string, SceneEntry, std::less<>> scenes_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    Scene* building_ = nullptr;
    std::string pendingLoad_;
    std::vector<PendingAsync> pendingAsync_;
    std::vector<std::function<void(Scene&)>> sceneLoaded_;
    int nextBuildIndex_ = 0;

    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    TweenManager tweens_;

    long long frame_ = 0;
    long long sceneLoadedFrame_ = 0;
    Micros now_ = 0;
    Micros delta_ = 0;

    std::deque<PointerEvent> pointerQueue_;
    std::deque<KeyEvent> keyQueue_;
    std::deque<PadEvent> padQueue_;
    std::array<bool, static_cast<int>(PadButton::Count)> padDown_{};
    std::array<bool, static_cast<int>(PadButton::Count)> padHeld_{};
    std::deque<std::pair<Vec2, Vec2>> scrollQueue_;
    std::map<int, Press> presses_;
    bool mouseDownThisFrame_ = false;
    bool mouseUpThisFrame_ = false;
    bool pointerUpThisFrame_ = false;
    bool mouseHeld_ = false;
    Vec2 mousePosition_;
    std::array<bool, static_cast<int>(Key::Count)> keysDown_{};
    std::array<bool, static_cast<int>(Key::Count)> keysHeld_{};
    std::array<bool, static_cast<int>(Key::Count)> keysUp_{};

    Renderer* renderer_ = nullptr;
};

// The current runtime's world, for code that has no component at hand.
World& CurrentWorld();

}  // namespace Engine
