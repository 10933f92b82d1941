/*
 * Keeps one process-wide, non-owning pointer to the current runtime; Current requires it, while
 * TryCurrent may return null.
 */
#include "engine/core/Runtime.h"

#include <cassert>

namespace Engine {

namespace {
Runtime* current = nullptr;
}

Runtime& Runtime::Current() {
    assert(current != nullptr && "no runtime is current");
    return *current;
}

Runtime* Runtime::TryCurrent() { return current; }

void Runtime::SetCurrent(Runtime* runtime) { current = runtime; }

}  // namespace Engine
