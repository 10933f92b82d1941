// The level map: map pieces in a scroll view, a level button on every pin, the stars earned, the
// endless-mode panel armed once it is open, and the scroll to the current level. Rebuilt from
// the progress store every time the map starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace Engine {
class GameObject;
class ScrollRect;
class Text;
}  // namespace Engine

namespace Quillmoor::Controllers {
class LoadingController;
}

class LevelButton;

class MapController : public Engine::Component {
public:
    // Scene data.
    Engine::Ref<Engine::GameObject> canvas;
    Engine::Ref<Quillmoor::Controllers::LoadingController> loadingController;
    std::vector<Engine::Ref<Engine::GameObject>> mapImages;
    Engine::Ref<Engine::ScrollRect> scrollRect;
    // The template copied once per level.
    std::string levelButtonInstance = "LevelButton";
    Engine::Ref<Engine::GameObject> buttonPlayEndlessMode;
    Engine::Ref<Engine::Text> textCountStars;

    // Filled at start: entry k is the button of level k + 1, its parent the pin.
    std::vector<Engine::Ref<LevelButton>> placesForLevel;
    static inline Engine::Ref<MapController> map;
    std::vector<Engine::Ref<Engine::GameObject>> maps;

    Engine::Routine CenterToItem(Engine::Ref<Engine::GameObject> obj);
    void MainClick();
    void LoadGame();

    // Margin around the window within which pins stay shown, canvas units.
    static constexpr float VisibilityMargin = 100;
    // The pin name for a level: Level_07, Level_10, Level_240.
    static std::string PinName(int id);
    // The scroll offset that puts a rectangle in the middle of the canvas, after the clamping and
    // the top-inset shift.
    float CenterOffsetFor(const Engine::GameObject& obj) const;
    float CanvasHeight() const;
    // The star total shown.
    int starTotal() const { return starTotal_; }
    // A leave to another scene is under way.
    bool leaving() const { return leaving_; }

protected:
    void Start() override;
    void Update() override;

private:
    void Leave(bool toGame);
    int starTotal_ = 0;
    bool leaving_ = false;
    // What the pins were last shown for (the view's span in the content, and how many there were).
    float shownLow_ = -1, shownHigh_ = -1;
    std::size_t shownCount_ = 0;
    std::vector<bool> piecesAsked_;  // pieces whose pictures were asked for ahead
    std::vector<int> pieceFirstLevel_;  // the level of each piece's first pin
};
