/*
 * Joins the engine's services in one Runtime and drives a World on a virtual clock. The
 * constructor makes that Runtime current before it creates the World, and the destructor drops the
 * World before it puts the earlier Runtime back, so overlapping hosts must be destroyed in reverse
 * order. All stepping goes through StepFrame.
 */
#include "engine/backend/headless/HeadlessHost.h"

#include "engine/platform/MemoryPreferenceStore.h"

namespace Engine {

HeadlessHost::HeadlessHost() : HeadlessHost(Options{}) {}

// The frame is whole microseconds, remainder dropped: 40 per second gives 25000, 60 gives 16666,
// and a rate below 1 counts as 1.
HeadlessHost::HeadlessHost(Options options)
    : options_(std::move(options)), random_(options_.seed), frame_(1000000 / std::max(1, options_.framesPerSecond)) {
    log_.SetEcho(options_.echoLog);
    log_.StartCapture();
    prefs_ = std::make_unique<MemoryPreferenceStore>();
    resources_ =
        std::make_unique<Resources>(options_.assetsRoot.empty() ? Resources::FindAssetsRoot() : options_.assetsRoot);
    runtime_.log = &log_;
    runtime_.random = &random_;
    runtime_.prefs = prefs_.get();
    runtime_.resources = resources_.get();
    runtime_.app = &app_;
    previous_ = Runtime::TryCurrent();
    Runtime::SetCurrent(&runtime_);
    world_ = std::make_unique<World>();
    runtime_.world = world_.get();
    world_->screen.width = options_.screenWidth;
    world_->screen.height = options_.screenHeight;
    world_->screen.safeArea = {0, 0, static_cast<float>(options_.screenWidth),
                               static_cast<float>(options_.screenHeight)};
}

HeadlessHost::~HeadlessHost() {
    world_.reset();
    runtime_.world = nullptr;
    Runtime::SetCurrent(previous_);
}

void HeadlessHost::SetPrefs(std::unique_ptr<PreferenceStore> prefs) {
    prefs_ = std::move(prefs);
    runtime_.prefs = prefs_.get();
}

// A reference taken from resources() earlier, such as the one a HeadlessMixer keeps, dies with the
// old object.
void HeadlessHost::SetResources(std::filesystem::path root) {
    resources_ = std::make_unique<Resources>(std::move(root));
    runtime_.resources = resources_.get();
}

void HeadlessHost::StepFrame() {
    // Another host may have made its own runtime current since the last frame.
    Runtime::SetCurrent(&runtime_);
    world_->Step(frame_);
}

void HeadlessHost::StepFrames(int n) {
    for (int i = 0; i < n; ++i) StepFrame();
}

void HeadlessHost::StepSeconds(double seconds) {
    const Micros until = world_->nowMicros() + ToMicros(seconds);
    while (world_->nowMicros() < until) StepFrame();
}

// A condition that already holds still costs one frame, unless maxSeconds is 0.
bool HeadlessHost::StepUntil(const std::function<bool()>& condition, double maxSeconds) {
    const Micros until = world_->nowMicros() + ToMicros(maxSeconds);
    while (world_->nowMicros() < until) {
        StepFrame();
        if (condition()) return true;
    }
    return condition();
}

void HeadlessHost::Tap(Vec2 p) {
    PointerDown(p);
    StepFrame();
    PointerUp(p);
    StepFrame();
}

}  // namespace Engine
