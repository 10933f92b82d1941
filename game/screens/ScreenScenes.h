// The factories of the other scenes: the splash screen (first at launch), the title screen and
// the level map. Each lives in a file of its own so that it can be replaced alone.
#pragma once

namespace Engine {
class Scene;
}

// "Splash": loads "Main" in the background behind a progress bar.
void BuildSplashScene(Engine::Scene& scene);
// "Main": the title screen.
void BuildMainScene(Engine::Scene& scene);
// "Map": the level map.
void BuildMapScene(Engine::Scene& scene);

// The first scene of a run.
inline constexpr const char* kFirstSceneName = "Splash";
