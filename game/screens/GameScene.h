// The "Game" scene: camera, the board's parent transform and the game-screen controller, with
// the process-wide services it needs brought along if they are not there yet.
#pragma once

namespace Engine {
class Scene;
class World;
}  // namespace Engine

void BuildGameScene(Engine::Scene& scene);

// Makes the objects that live for the whole run (block pool, audio service) unless they exist.
void EnsureProcessObjects(Engine::World& world);

// Registers the scenes and templates the game needs with a world.
void RegisterGameContent(Engine::World& world);
