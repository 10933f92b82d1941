// Typed text goes to the world's EventSystem, which hands it to the focused field.
#include "engine/ui/UiInput.h"

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

void UiInput::QueueText(World& world, std::string utf8) { EventSystem::Of(world).QueueText(std::move(utf8)); }

void UiInput::QueueText(std::string utf8) { QueueText(CurrentWorld(), std::move(utf8)); }

}  // namespace Engine
