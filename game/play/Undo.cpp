// Undo: the boards before each counted move, taken from the grid as the move is accepted, and
// the way back to them with a short reverse of the move. The reference boards tell whether the way back lands
// on the reference solution again, so that its hints work from there.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "game/audio/SoundsController.h"
#include "game/play/GameController.h"
#include "game/play/UIBuyHint.h"
#include "game/play/UILose.h"
#include "game/play/UIRateUs.h"
#include "game/play/UISettings.h"
#include "game/play/UIWin.h"
#include "game/progress/PlayerSettings.h"
#include "game/screens/UIPlayerSettings.h"

using namespace Engine;
namespace Model = Quillmoor::Model;

namespace {
constexpr float kReverseSeconds = 0.2f;

bool Shown(const Component* c) { return c != nullptr && c->gameObject().activeSelf(); }
}  // namespace

void GameController::RestoreGrid(const Model::Board& board) {
    if (!modelLevel) return;
    Parcer::ModelJson model;
    model.size = {board.PlayableWidth(), board.height};
    model.levelInfo = modelLevel->levelInfo;
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y)
            if (board.At(x, y) != Model::kEmpty)
                model.blocks.push_back(
                    {x - countLR, y, Block::TypeName(static_cast<Block::EBlockType>(board.At(x, y)))});
    CreateBlocks(model, true);
}

const std::vector<Model::Board>& GameController::ReferenceBoards() {
    if (referenceFor_ == modelLevel.get() && !referenceBoards_.empty()) return referenceBoards_;
    referenceBoards_.clear();
    referenceFor_ = modelLevel.get();
    if (!modelLevel) return referenceBoards_;
    std::vector<Model::Placed> placed;
    for (const auto& b : modelLevel->blocks)
        placed.push_back({b.x, b.y, static_cast<Model::Element>(Block::TypeFromName(b.type))});
    Model::Board board = Model::FromLevel(modelLevel->size.x, modelLevel->size.y, placed);
    Model::Settle(board);
    referenceBoards_.push_back(board);
    for (const auto& s : modelLevel->solutions) {
        const auto dir = Model::ParseDirection(s.direction);
        Model::ApplyMove(board, {s.x, s.y, dir.value_or(Model::Direction::None)});
        referenceBoards_.push_back(board);
    }
    return referenceBoards_;
}

void GameController::ClearUndo() {
    hintJob_.reset();  // a search of the old board is cancelled and joined
    ClearSearchHint();
    HideStuck();
    undoHistory_.clear();
    undoMoved_.clear();
    undoPending_ = false;
}

void GameController::NoteMove(const Model::Board& before, int ax, int ay, int bx, int by) {
    // Out of step (a board built anew under the history): nothing before this can be undone.
    if (static_cast<int>(undoHistory_.size()) != currentMove - 1) ClearUndo();
    undoHistory_.push_back(before);
    undoMoved_.push_back({ax, ay, bx, by});
    HideStuck();
    wasStill_ = false;
}

void GameController::TrackMoves() {
    if (arrayObjects.empty()) return;
    if (currentMove != static_cast<int>(undoHistory_.size())) ClearUndo();
    PollHintSearch();
    const bool still = IsBoardStill() && levelStarted_;
    if (still && !wasStill_) OnRest();
    wasStill_ = still;
    if (undoPending_ && still) {
        undoPending_ = false;
        PerformUndo();
    }
}

void GameController::UndoClick() {
    if (SoundsController* s = SoundsController::controller.Get()) s->PlaySound(SoundsController::SoundType::Click);
    if (undoHistory_.empty() || levelMissing_) return;
    // Only the lose dialog and the stuck banner offer undo; over any other dialog it waits.
    if (Shown(uiWin.Get()) || Shown(uiRateUs.Get()) || Shown(uiSettings.Get()) || Shown(uiBuyHint.Get())) return;
    if (const UIPlayerSettings* s = uiPlayerSettings.Get(); s != nullptr && s->IsOpen()) return;
    if (!IsBoardStill()) {
        undoPending_ = true;
        return;
    }
    PerformUndo();
}

void GameController::PerformUndo() {
    if (undoHistory_.empty()) return;
    // A reverse still running ends at once: the next one starts from where the blocks belong.
    for (auto& ref : undoAnimating_)
        if (Block* b = ref.Get()) {
            Tweens::Kill(&b->gameObject(), true);
            b->isAnimation = false;
        }
    undoAnimating_.clear();

    const Model::Board before = undoHistory_.back();
    const MovedPair moved = undoMoved_.back();
    undoHistory_.pop_back();
    undoMoved_.pop_back();
    HideHint();
    HideStuck();
    ClearSearchHint();
    if (UILose* l = uiLose.Get()) l->gameObject().SetActive(false);
    RestoreGrid(before);
    currentMove = static_cast<int>(undoHistory_.size());

    // The moved blocks slide back from where the move took them.
    if (moved.bx >= 0 && isValidate(moved.ax, moved.ay) && isValidate(moved.bx, moved.by)) {
        Block* a = arrayObjects.at(moved.ax, moved.ay);
        Block* b = arrayObjects.at(moved.bx, moved.by);
        const float seconds = PlayerSettings::MotionTime(kReverseSeconds);
        for (auto [block, from] : {std::pair{a, b}, std::pair{b, a}}) {
            if (block == nullptr || from == nullptr || block->type == Block::EBlockType::Empty) continue;
            const Vec3 home = block->transform().localPosition;
            block->transform().localPosition = {from->toPos.x, from->toPos.y, home.z};
            block->isAnimation = true;
            Ref<Block> ref(block);
            Tweens::LocalMove(block->transform(), home, seconds)->OnComplete([ref] {
                if (Block* bb = ref.Get()) bb->isAnimation = false;
            });
            undoAnimating_.push_back(ref);
        }
    }

    // Back on a prefix of the reference solution, the hints of the reference work again.
    const auto& reference = ReferenceBoards();
    bool onPath = currentMove < static_cast<int>(reference.size()) && before == reference[currentMove];
    for (int i = 0; onPath && i < currentMove; ++i) onPath = undoHistory_[i] == reference[i];
    isNeedHint = onPath;

    UpdateMovesView();
    UpdateStarsView();
    isInputAll = true;
    wasStill_ = false;  // the restored board is judged again when it rests
    if (modelLevel->levelInfo.isTutorial)
        Tutorial();
    else if (countByHint > currentMove && (currentMove == 0 || isNeedHint))
        ShowHint();
}
