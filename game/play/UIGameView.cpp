/*
 * Writes the level header: number, moves label, tutorial sentences and stars. UpdateMoves and
 * UpdateStars both measure against optimalCount, so it has to be set before either is called.
 * Awake looks up the two pulse animations they play, and a reference that is not set is skipped.
 */
#include "game/play/UIGameView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/ui/PulseAnimation.h"

using namespace Engine;
using Quillmoor::Models::Animations::PulseAnimation;

void UIGameView::Awake() {
    if (Text* t = movesText.Get())
        _movesTextAnimation = Ref<PulseAnimation>(t->gameObject().GetComponent<PulseAnimation>());
    if (GameObject* p = starsPanel.Get()) _starsPanelAnimation = Ref<PulseAnimation>(p->GetComponent<PulseAnimation>());
}

void UIGameView::UpdateLevelNumber(int number) {
    Text* t = levelText.Get();
    if (t == nullptr) return;
    // With the default cap, 9998 shows as it is, and 9999 or more shows as "9999+".
    t->text = number >= maxNumberLevels ? std::to_string(maxNumberLevels) + "+" : std::to_string(number);
}

std::string UIGameView::MovesLeftLine(int count, int optimalCount) {
    auto& strings = Quillmoor::Utils::LocalizedStringHelper::Instance();
    // A board not clear after the par and two more is lost.
    const int left = optimalCount + 2 - count;
    // For a par of 5, five moves leave 2, six leave 1 with its own wording, and from seven on the
    // line is empty.
    if (left >= 2)
        return Quillmoor::Utils::LocalizedStringHelper::Format(
            strings.LocalizedString("GameScreen.Header.MovesLeft", ""), std::to_string(left));
    if (left == 1) return strings.LocalizedString("GameScreen.Header.LastMove", "");
    return {};
}

std::string UIGameView::MovesLabel(int count, int optimalCount) {
    std::string label =
        Quillmoor::Utils::LocalizedStringHelper::Instance().LocalizedString("GameScreen.Header.Moves", "") + "\n" +
        std::to_string(count) + "/" + std::to_string(optimalCount);
    // Over the par alone, "2/1" reads like a lost level; the moves left say it is not yet.
    if (const std::string left = MovesLeftLine(count, optimalCount); !left.empty()) label += "\n" + left;
    return label;
}

void UIGameView::UpdateMoves(int count) {
    if (Text* t = movesText.Get()) t->text = MovesLabel(count, optimalCount);
    const bool tutorialShown = tutorial && count == 0;
    if (GameObject* g = tutorialSwipe.Get()) g->SetActive(tutorialShown);
    // After the first move the goal replaces the swipe sentence; outside a tutorial both are
    // hidden.
    if (GameObject* g = tutorialGoal.Get()) g->SetActive(tutorial && !tutorialShown);
    // A count of 0 is a fresh board, so there is no move to draw attention to.
    if (count >= 1)
        if (PulseAnimation* p = _movesTextAnimation.Get()) p->PlayPulseAnimation();
}

void UIGameView::UpdateStars(int currentMove) {
    // For a par of 5, move 4 gives 3, move 5 gives 2 and starts the pulse, and move 7 gives 0.
    // Early moves can give more than there are images, which simply lights them all.
    countStars = std::max(0, optimalCount - currentMove + 2);
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (GameObject* s = stars[i].Get()) s->SetActive(static_cast<int>(i) < countStars);
    if (countStars <= 2)
        if (PulseAnimation* p = _starsPanelAnimation.Get()) p->PlayPulseAnimation();
}

void UIGameView::ResetStars() {
    // Only the images change; countStars keeps its last value until UpdateStars runs.
    for (auto& s : stars)
        if (GameObject* go = s.Get()) go->SetActive(true);
}

int UIGameView::StarsShown() const {
    int n = 0;
    for (const auto& s : stars)
        if (const GameObject* go = s.Get(); go != nullptr && go->activeSelf()) ++n;
    return n;
}
