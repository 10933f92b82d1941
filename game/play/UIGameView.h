// The game screen's head-up display: level number, moves over the reference solution's length,
// and the stars the next move would earn if it cleared the board.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Quillmoor::Models::Animations {
class PulseAnimation;
}

class UIGameView : public Engine::Component {
public:
    // The cap of the endless counter shown as "<cap>+" (the endless-mode settings' maximum).
    static constexpr int defaultMaxNumberLevels = 9999;

    Engine::Ref<Engine::Text> levelText;
    Engine::Ref<Engine::Text> movesText;
    Engine::Ref<Engine::GameObject> starsPanel;
    std::vector<Engine::Ref<Engine::GameObject>> stars;
    int optimalCount = 0;
    // A tutorial level: its sentences show, the swipe one until the first move, then the goal.
    bool tutorial = false;
    Engine::Ref<Engine::GameObject> tutorialSwipe;
    Engine::Ref<Engine::GameObject> tutorialGoal;
    int countStars = 0;
    int maxNumberLevels = defaultMaxNumberLevels;

    void UpdateLevelNumber(int number);
    void UpdateMoves(int count);
    void UpdateStars(int currentMove);
    void ResetStars();
    // The third line of the moves label: moves left before the level is lost, or none.
    static std::string MovesLeftLine(int count, int optimalCount);
    // The whole moves label after `count` moves of a level of `optimalCount`.
    static std::string MovesLabel(int count, int optimalCount);
    // Star images shown now.
    int StarsShown() const;

protected:
    void Awake() override;

private:
    Engine::Ref<Quillmoor::Models::Animations::PulseAnimation> _movesTextAnimation;
    Engine::Ref<Quillmoor::Models::Animations::PulseAnimation> _starsPanelAnimation;
};
