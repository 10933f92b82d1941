// Starts the engine's online services. No online service is linked into this game, so the
// start completes at once, on the main thread, with a log line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Quillmoor {

class ServicesInitializer : public Engine::Component {
public:
    std::vector<std::string> environments;

    // The callback, when given, runs once the start has finished, whatever its outcome.
    void Initialized(std::function<void()> callback);
};

}  // namespace Quillmoor
