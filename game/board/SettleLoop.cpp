// The settle loop: plays a move out to a still board. One run shows one batch of moves or falls;
// every cascade is a further run, chained as the previous one ends. Input is off from the start
// of the first run to the end of the last.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"

using namespace Engine;

void GameController::StartSettleLoop() {
    if (settling_) return;
    settling_ = true;
    StartCoroutine(AnimationMove());
}

void GameController::StopSettleLoop() {
    StopAllCoroutines();
    settling_ = false;
}

bool GameController::IsBoardStill() const {
    if (settling_) return false;
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (const Block* b = arrayObjects.at(xx, yy); b != nullptr && (b->isAnimation || b->isDelete)) return false;
    return true;
}

Routine GameController::AnimationMove() {
    settling_ = true;
    ++settleRun_;
    auto eachBlock = [this](auto&& fn) {
        for (int yy = 0; yy < arrayObjects.height(); ++yy)
            for (int xx = 0; xx < arrayObjects.width(); ++xx)
                if (Block* b = arrayObjects.at(xx, yy)) fn(*b);
    };
    auto any = [&](auto&& pred) {
        bool found = false;
        eachBlock([&](Block& b) { found = found || pred(b); });
        return found;
    };

    isInputAll = false;  // 1
    eachBlock([](Block& b) {  // 2
        if (b.isAnimation) b.AnimationMove();
    });
    co_await WaitForSeconds{0.2f};  // 3
    eachBlock([](Block& b) { b.RebelAnimation(); });  // 4
    while (any([](Block& b) { return b.isAnimation; })) co_await WaitForEndOfFrame{};  // 5
    if (Calculate()) {  // 6
        StartCoroutine(AnimationMove());
        co_return;
    }
    if (DeleteObjects()) {  // 7
        if (SoundsController::controller) SoundsController::controller->PlaySound(SoundsController::SoundType::Destroy);
        for (;;) {
            const bool vanishing = any([](Block& b) { return b.isDelete; });
            co_await WaitForEndOfFrame{};
            if (!vanishing) break;
        }
    }
    if (Calculate()) {  // 8
        StartCoroutine(AnimationMove());
        co_return;
    }
    eachBlock([](Block& b) {  // 9.1
        if (b.isFall) {
            b.isFall = false;
            b.StartIdle();
        }
    });
    settling_ = false;
    isInputAll = true;  // 9.2
    if (modelLevel && modelLevel->levelInfo.isTutorial) {  // 9.3
        Tutorial();
    } else if (currentMove < countByHint && (currentMove == 0 || isNeedHint)) {
        ShowHint();
    }
    if (IsWin()) co_return;  // 9.4
    IsLose();
    UpdateStarsView();
}
