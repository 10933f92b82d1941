// The scene singleton base: Instance finds the one component of kind T in the loaded scenes, or
// makes a holder object for it that survives scene loads.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Brisklet::Utils {

// The full name of a type as the language spells it ("Quillmoor::Controllers::X").
template <class T>
std::string FullTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : typeid(T).name();
    std::free(demangled);
    return name;
}

template <class T>
class Singleton : public Engine::Component {
public:
    static T* Instance() {
        if (applicationIsQuitting) {
            Engine::Log::Warning("[Singleton] Instance '" + FullTypeName<T>() +
                                 "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> hold(_lock);
        if (!_instance) {
            Engine::World& world = Engine::CurrentWorld();
            auto found = world.FindObjectsOfType<T>();
            _instance = Engine::Ref<T>(found.empty() ? nullptr : found.front());
            if (found.size() > 1) {
                Engine::Log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening "
                    "the scene might fix it.");
                return _instance.Get();
            }
            if (!_instance) {
                Engine::GameObject& holder = Engine::GameObject::Create("(singleton) " + FullTypeName<T>());
                world.BeginBatch();
                T& t = holder.AddComponent<T>();
                world.EndBatch();
                _instance = Engine::Ref<T>(&t);
                holder.DontDestroyOnLoad();
                Engine::Log::Info("[Singleton] An instance of " + FullTypeName<T>() + " is needed in the scene, so '" +
                                  holder.name() + " (GameObject)' was created with DontDestroyOnLoad.");
            } else {
                Engine::Log::Info("[Singleton] Using instance already created: " + _instance->gameObject().name());
            }
        }
        return _instance.Get();
    }

    // Set when the application quits; Instance then makes nothing more.
    void OnApplicationQuit() override { applicationIsQuitting = true; }
    // Back to the start state (a new runtime in the same process, as tests make).
    static void ResetForNewRun() {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        _instance.Reset();
        applicationIsQuitting = false;
    }

protected:
    static inline Engine::Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;
};

}  // namespace Brisklet::Utils
