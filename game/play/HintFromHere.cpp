// The hint from the board as it stands and the stuck warning. Off the reference solution a hint
// searches the current board (on a worker thread, on a copy) for the shortest clear that still
// earns a star; the finger then shows its next two moves. A board that can no longer be cleared
// in the moves left gets a banner with undo and restart; nothing else about losing changes.
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/play/GameController.h"
#include "game/play/HintSearch.h"
#include "game/play/UILose.h"

using namespace Engine;
namespace Model = Quillmoor::Model;
using Quillmoor::Utils::LocalizedStringHelper;

namespace {

// A cheap proof at every rest: small enough to run inside the frame.
constexpr HintBudget kRestBudget = {3000, std::size_t{1} << 12};
constexpr int kRestProofBlocks = 15;
// Two moves a hint, as on the reference path.
constexpr int kMovesPerHint = 2;

std::string Tr(const char* key) { return LocalizedStringHelper::Instance().LocalizedString(key, key); }

}  // namespace

std::string GameController::BestFromHereText(int moves, int stars) {
    auto& strings = LocalizedStringHelper::Instance();
    const std::string part =
        LocalizedStringHelper::Format(Tr(moves == 1 ? "Hint.MoreMoveOne" : "Hint.MoreMoves"), std::to_string(moves)) +
        ", " +
        LocalizedStringHelper::Format(Tr(stars == 1 ? "Hint.StarEarnedOne" : "Hint.StarsEarned"),
                                      std::to_string(stars));
    return LocalizedStringHelper::Format(strings.LocalizedString("Hint.BestFromHere", "Hint.BestFromHere"), part);
}

namespace {

// The last board of the history from which a clear still fits, by the bound and, on boards small
// enough, by the rest's own small search. The start always counts: the reference clears it.
int UndoTarget(const std::vector<Model::Board>& history, int m) {
    for (int k = static_cast<int>(history.size()) - 1; k > 0; --k) {
        const Model::Board& b = history[static_cast<std::size_t>(k)];
        const int bound = ClearLowerBound(b);
        if (bound < 0 || bound > m + 2 - k) continue;
        if (Model::CountBlocks(b) <= kRestProofBlocks &&
            FindShortestClear(b, m + 2 - k, kRestBudget).outcome == HintResult::Outcome::NoClear)
            continue;
        return k;
    }
    return 0;
}

}  // namespace

struct GameController::HintJob {
    std::atomic<bool> cancel{false};
    std::atomic<bool> hintDone{false};
    std::atomic<bool> done{false};
    bool hintApplied = false;
    int startMove = 0;
    Model::Board board;
    HintResult result;
    int undoTo = -1;
    std::thread worker;
    ~HintJob() {
        cancel = true;
        if (worker.joinable()) worker.join();
    }
};

bool GameController::hintSearching() const { return hintJob_ != nullptr; }

void GameController::WaitForHintSearch() {
    if (hintJob_ && hintJob_->worker.joinable()) hintJob_->worker.join();
}

void GameController::StartHintSearch() {
    if (!modelLevel || hintJob_) return;
    const int m = static_cast<int>(modelLevel->solutions.size());
    auto job = std::make_shared<HintJob>();
    job->startMove = currentMove;
    job->board = CurrentBoard();
    HintJob* j = job.get();
    job->worker = std::thread([j, m, left = m + 2 - currentMove, history = undoHistory_, budget = hintBudget] {
        j->result = FindShortestClear(j->board, left, budget, &j->cancel);
        j->hintDone = true;
        if (j->result.outcome == HintResult::Outcome::NoClear) {
            // The undo the banner offers: the last board from which the same search finds a clear.
            j->undoTo = 0;
            for (int k = static_cast<int>(history.size()) - 1; k > 0 && !j->cancel; --k) {
                const HintResult r =
                    FindShortestClear(history[static_cast<std::size_t>(k)], m + 2 - k, budget, &j->cancel);
                if (r.outcome == HintResult::Outcome::Found) {
                    j->undoTo = k;
                    break;
                }
            }
        }
        j->done = true;
    });
    hintJob_ = std::move(job);
}

void GameController::PollHintSearch() {
    HintJob* job = hintJob_.get();
    if (job == nullptr) return;
    if (!job->hintApplied && job->hintDone) {
        job->hintApplied = true;
        const HintResult& r = job->result;
        if (r.outcome == HintResult::Outcome::OutOfBudget || currentMove != job->startMove) {
            // No answer in time: the hint restarts the level and reveals two more moves of the
            // reference, as it always did.
            countByHint += 2;
            isHintRestart = true;
            RestartButton();
        } else if (r.outcome == HintResult::Outcome::Found) {
            searchHint_ = r.moves;
            searchHintStart_ = currentMove;
            searchExpected_.assign(1, job->board);
            Model::Board b = job->board;
            for (const Model::Move& mv : r.moves) {
                Model::ApplyMove(b, mv);
                searchExpected_.push_back(b);
            }
            isInputAll = true;
            HideStuck();
            ShowHintBanner();
            AnimationFinger();
        } else {
            isInputAll = true;
            ShowStuck(false);
        }
    }
    if (job->done) {
        if (job->result.outcome == HintResult::Outcome::NoClear && job->undoTo >= 0) stuckUndoTo_ = job->undoTo;
        hintJob_.reset();
    }
}

void GameController::ShowHintBanner() {
    if (!modelLevel || searchHint_.empty()) return;
    const int m = static_cast<int>(modelLevel->solutions.size());
    const int total = searchHintStart_ + static_cast<int>(searchHint_.size());
    if (GameObject* b = uiHintBanner.Get()) b->SetActive(true);
    if (Text* t = uiHintBannerText.Get())
        t->text = BestFromHereText(total - currentMove, std::clamp(m - total + 3, 1, 3));
}

void GameController::ClearSearchHint() {
    searchHint_.clear();
    searchExpected_.clear();
    if (GameObject* b = uiHintBanner.Get()) b->SetActive(false);
}

bool GameController::SearchFingerMove(int& fromX, int& fromY, int& dx, int& dy) const {
    const int i = currentMove - searchHintStart_;
    if (searchHint_.empty() || i < 0 || i >= kMovesPerHint || i >= static_cast<int>(searchHint_.size())) return false;
    const Model::Move& mv = searchHint_[static_cast<std::size_t>(i)];
    const Model::Step step = Model::StepOf(mv.dir);
    fromX = countLR + mv.x;
    fromY = mv.y;
    dx = step.dx;
    dy = step.dy;
    return true;
}

void GameController::OnRest() {
    if (!modelLevel || arrayObjects.empty()) return;
    const Model::Board board = CurrentBoard();
    // A search hint is followed move by move; any other move ends it.
    if (!searchHint_.empty()) {
        const int i = currentMove - searchHintStart_;
        const bool followed = i >= 0 && i < static_cast<int>(searchExpected_.size()) &&
                              board == searchExpected_[static_cast<std::size_t>(i)];
        if (!followed || i >= kMovesPerHint || i >= static_cast<int>(searchHint_.size())) {
            ClearSearchHint();
        } else {
            ShowHintBanner();
            if (i > 0) AnimationFinger();
        }
    }

    const int m = static_cast<int>(modelLevel->solutions.size());
    const int left = m + 2 - currentMove;
    const UILose* lose = uiLose.Get();
    if (Model::IsClear(board) || left <= 0 || (lose != nullptr && lose->gameObject().activeSelf())) {
        HideStuck();
        return;
    }
    if (!StrandedKinds(board).empty()) {
        ShowStuck(true);
        return;
    }
    const int bound = ClearLowerBound(board);
    bool proven = bound > left;
    if (!proven && Model::CountBlocks(board) <= kRestProofBlocks)
        proven = FindShortestClear(board, left, kRestBudget).outcome == HintResult::Outcome::NoClear;
    if (proven)
        ShowStuck(false);
    else
        HideStuck();
}

void GameController::ShowStuck(bool stranded) {
    HideStuck();
    const int m = modelLevel ? static_cast<int>(modelLevel->solutions.size()) : 0;
    stuckUndoTo_ = UndoTarget(undoHistory_, m);
    if (GameObject* b = uiStuckBanner.Get()) b->SetActive(true);
    if (Text* t = uiStuckBannerText.Get()) t->text = Tr(stranded ? "Stuck.Message" : "Hint.NoWinFromHere");
    if (!stranded) return;
    // A crack and a grey veil over each block that can never vanish: readable without colour.
    const Model::Board board = CurrentBoard();
    const auto kinds = StrandedKinds(board);
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            if (std::find(kinds.begin(), kinds.end(), board.ElementAt(x, y)) == kinds.end()) continue;
            strandedCells_.emplace_back(x, y);
            const Block* block = arrayObjects.at(x, y);
            if (block == nullptr || gridObjects == nullptr) continue;
            auto& mark = GameObject::Create("StrandedMark", gridObjects);
            mark.transform().localPosition = block->transform().localPosition;
            auto& sr = mark.AddComponent<SpriteRenderer>();
            // As large as the block's own picture.
            const Vec2 size = block->sr ? block->sr->sprite.size : Vec2{CellPitch(), CellPitch()};
            sr.sprite = {"Sprites/UI/StrandedVeil", size};
            sr.sortingOrder = maxSorting - 1;
            strandedMarks_.emplace_back(&mark);
        }
}

void GameController::HideStuck() {
    if (GameObject* b = uiStuckBanner.Get()) b->SetActive(false);
    for (auto& ref : strandedMarks_)
        if (GameObject* g = ref.Get()) world().Destroy(g);
    strandedMarks_.clear();
    strandedCells_.clear();
}

void GameController::StuckUndoClick() {
    const int target = std::max(0, stuckUndoTo_);
    HideStuck();
    ClearSearchHint();
    while (currentMove > target && !undoHistory_.empty()) PerformUndo();
}

void GameController::StuckRestartClick() {
    HideStuck();
    RestartButton();
}
