// The services one running game is made of. The app (or a test host) owns them and makes its
// runtime current; the game's process-wide singletons reach them through here, so a test can
// swap every one of them.
#pragma once

namespace Engine {

class Log;
class Random;
class PreferenceStore;
class Resources;
class Mixer;
class AndroidBridge;
class Application;
class World;

struct Runtime {
    Log* log = nullptr;
    Random* random = nullptr;
    PreferenceStore* prefs = nullptr;
    Resources* resources = nullptr;
    Mixer* mixer = nullptr;
    AndroidBridge* bridge = nullptr;
    Application* app = nullptr;
    World* world = nullptr;

    // The current runtime; asserts that one is set.
    static Runtime& Current();
    static Runtime* TryCurrent();
    static void SetCurrent(Runtime* runtime);
};

// Makes a runtime current for a scope and restores the previous one afterwards.
class ScopedRuntime {
public:
    explicit ScopedRuntime(Runtime& runtime) : previous_(Runtime::TryCurrent()) { Runtime::SetCurrent(&runtime); }
    ~ScopedRuntime() { Runtime::SetCurrent(previous_); }
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

private:
    Runtime* previous_;
};

}  // namespace Engine
