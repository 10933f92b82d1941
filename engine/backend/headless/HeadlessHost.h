// A whole runtime without a window: virtual clock stepped frame by frame, in-memory preferences
// (unless a store is given), the build's assets, a captured log. Tests and the scenario runner
// run the real game on it.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Resources.h"

namespace Engine {

class HeadlessHost {
public:
    struct Options {
        std::uint64_t seed = 1;
        int framesPerSecond = 40;
        int screenWidth = 1080;
        int screenHeight = 1920;
        std::filesystem::path assetsRoot;  // empty: the build's assets
        bool echoLog = false;
    };

    HeadlessHost();
    explicit HeadlessHost(Options options);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Runtime& runtime() { return runtime_; }
    World& world() { return *world_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Resources& resources() { return *resources_; }
    Application& app() { return app_; }
    PreferenceStore& prefs() { return *runtime_.prefs; }
    // Replaces the preference store (the host keeps ownership).
    void SetPrefs(std::unique_ptr<PreferenceStore> prefs);
    void SetResources(std::filesystem::path root);
    // Services added later by other layers (mixer, bridge) are owned by whoever makes them.

    Micros frameMicros() const { return frame_; }
    void StepFrame();
    void StepFrames(int n);
    // Steps whole frames until at least this many virtual seconds have passed.
    void StepSeconds(double seconds);
    // Steps until the condition holds (checked after each frame); false if the time ran out.
    bool StepUntil(const std::function<bool()>& condition, double maxSeconds);
    double time() const { return world_->time(); }

    // Pointer input at screen pixels (lower-left origin); delivered in the next frame.
    void PointerDown(Vec2 p, int id = 0) { world_->QueuePointer({PointerPhase::Down, id, p}); }
    void PointerMove(Vec2 p, int id = 0) { world_->QueuePointer({PointerPhase::Move, id, p}); }
    void PointerUp(Vec2 p, int id = 0) { world_->QueuePointer({PointerPhase::Up, id, p}); }
    void Key(Key key) {
        world_->QueueKey({key, true});
        world_->QueueKey({key, false});
    }
    // Press and release over a point, one frame each.
    void Tap(Vec2 p);

private:
    Options options_;
    Log log_;
    Random random_;
    Application app_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<World> world_;
    Runtime runtime_;
    Runtime* previous_ = nullptr;
    Micros frame_;
};

}  // namespace Engine
