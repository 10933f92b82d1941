// Hints and tutorial levels: the finger that shows the next move of the reference solution, and
// the tutorial's restriction of input to that move.
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"
#include "game/progress/PlayerSettings.h"
#include "game/ui/ShakeAnimation.h"

using namespace Engine;

std::pair<int, int> GameController::GetDirection(const std::string& type) {
    // Any other text, or none, is no step.
    const auto step =
        Quillmoor::Model::StepOf(Quillmoor::Model::ParseDirection(type).value_or(Quillmoor::Model::Direction::None));
    return {step.dx, step.dy};
}

void GameController::ShowHint() {
    if (modelLevel && currentMove < static_cast<int>(modelLevel->solutions.size())) AnimationFinger();
}

void GameController::Tutorial() {
    if (!modelLevel || currentMove >= static_cast<int>(modelLevel->solutions.size())) return;
    const auto& s = modelLevel->solutions[static_cast<std::size_t>(currentMove)];
    for (int yy = 0; yy < arrayObjects.height(); ++yy)
        for (int xx = 0; xx < arrayObjects.width(); ++xx)
            if (Block* b = arrayObjects.at(xx, yy)) b->isInput = xx == countLR + s.x && yy == s.y;
    ShowHint();
}

void GameController::AnimationFinger() {
    HideHint();
    GameObject* f = finger.Get();
    if (f == nullptr || !modelLevel) return;
    // The move of a search from the board as it stands, else the reference solution's.
    int fromX = 0, fromY = 0, dx = 0, dy = 0;
    if (!SearchFingerMove(fromX, fromY, dx, dy)) {
        if (currentMove >= static_cast<int>(modelLevel->solutions.size())) return;
        const auto& s = modelLevel->solutions[static_cast<std::size_t>(currentMove)];
        std::tie(dx, dy) = GetDirection(s.direction);
        fromX = countLR + s.x;
        fromY = s.y;
    }
    if (!isValidate(fromX, fromY)) return;
    fingerCells_ = {{fromX - countLR, fromY}, {fromX - countLR + dx, fromY + dy}};
    const Block* from = arrayObjects.at(fromX, fromY);
    const Block* to = isValidate(fromX + dx, fromY + dy) ? arrayObjects.at(fromX + dx, fromY + dy) : from;
    if (from == nullptr || to == nullptr) return;
    f->transform().localPosition = from->transform().localPosition;
    auto* fsr = f->GetComponent<SpriteRenderer>();
    if (fsr != nullptr) fsr->color = Color::White();
    f->SetActive(true);
    if (PlayerSettings::ReducedMotion()) {
        // It rests on the block, a little way towards where the block goes, and stays.
        const Vec3 a = from->transform().localPosition, b = to->transform().localPosition;
        f->transform().localPosition = a + (b - a) * 0.4f;
        return;
    }
    Ref<GameController> self(this);
    Tweens::LocalMove(f->transform(), to->transform().localPosition, 1.f)->OnComplete([self] {
        if (GameController* gc = self.Get()) gc->Invoke("AnimationFinger", 1.5f);
    });
    if (fsr != nullptr)
        Tweens::Float(
            fsr, [fsr] { return fsr->color.a; }, [fsr](const float& a) { fsr->color.a = a; }, 0.f, 1.f)
            ->SetDelay(1.f);
}

void GameController::RefuseMove(Block* block) {
    // An empty cell is nothing the player took hold of.
    if (block == nullptr || block->type == Block::EBlockType::Empty) return;
    if (SoundsController::controller) SoundsController::controller->PlaySound(SoundsController::SoundType::Refuse);
    using Quillmoor::Models::Animations::ShakeAnimation;
    auto* shake = block->gameObject().GetComponent<ShakeAnimation>();
    if (shake == nullptr) shake = &block->gameObject().AddComponent<ShakeAnimation>();
    shake->amplitude = 0.12f * CellPitch();
    shake->Shake();
}

void GameController::HideHint() {
    CancelInvoke("AnimationFinger");
    fingerCells_.clear();
    GameObject* f = finger.Get();
    if (f == nullptr) return;
    Tweens::Kill(f);
    if (auto* fsr = f->GetComponent<SpriteRenderer>()) Tweens::Kill(fsr);
    f->SetActive(false);
}
