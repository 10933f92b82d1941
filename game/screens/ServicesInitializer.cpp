/*
 * Joins the environment names with commas for one log line, or writes "none" for an empty list,
 * then runs the callback, if any, before returning.
 */
#include "game/screens/ServicesInitializer.h"

#include "engine/core/Log.h"

namespace Quillmoor {

void ServicesInitializer::Initialized(std::function<void()> callback) {
    std::string names;
    for (const std::string& e : environments) names += (names.empty() ? "" : ", ") + e;
    Engine::Log::Info("ServicesInitializer: online services started (none linked), environments: " +
                      (names.empty() ? std::string("none") : names));
    if (callback) callback();
}

}  // namespace Quillmoor
