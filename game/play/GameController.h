// The game screen's controller: owns the board grid and the level model of the level being
// played, the play counters and the screen's dialogs. One class; its operations live in the
// folder of the subsystem they belong to (board/ for the grid, rules and settle loop, play/ for
// the level start, hints, level end and dialogs).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "game/board/Block.h"
#include "game/board/BlockGrid.h"
#include "game/board/Parcer.h"
#include "game/play/HintSearch.h"
#include "model/Board.h"

namespace Engine {
class GameObject;
class Transform;
class RectTransform;
class Image;
class Text;
}  // namespace Engine

namespace Quillmoor::Controllers {
class LoadingController;
class BackgroundEffectsController;
}  // namespace Quillmoor::Controllers
using Quillmoor::Controllers::BackgroundEffectsController;
using Quillmoor::Controllers::LoadingController;
class UIGameView;
class UIWin;
class UILose;
class UIRateUs;
class UISettings;
class UIBuyHint;
class AnimationHeart;
class UIPlayerSettings;

class GameController : public Engine::Component {
public:
    enum class EBackType { Jungle = 0, Antarctica = 1, Wilderness = 2 };

    // Process-wide state that outlives the screen.
    static inline Engine::Ref<GameController> instance;
    static inline int numberLevel = 1;
    static inline bool isInputAll = true;
    static inline EBackType typeBackground = EBackType::Jungle;

    // Scene data.
    Engine::Ref<LoadingController> loadingController;
    Engine::Ref<BackgroundEffectsController> backgroundEffectsController;
    std::vector<Engine::Sprite> spritesBlocks;
    Engine::Ref<Engine::Image> imageBackground;
    Engine::Transform* gridObjects = nullptr;
    Engine::Ref<UIGameView> gameView;
    Engine::Ref<Engine::GameObject> buyHint;
    Engine::Ref<Engine::GameObject> buttonRestartWin;
    Engine::Ref<UIWin> uiWin;
    Engine::Ref<UILose> uiLose;
    Engine::Ref<UIRateUs> uiRateUs;
    Engine::Ref<UISettings> uiSettings;
    Engine::Ref<UIBuyHint> uiBuyHint;
    // The player's settings, opened from the pause dialog.
    Engine::Ref<UIPlayerSettings> uiPlayerSettings;
    Engine::Ref<Engine::GameObject> uiWinPanel, uiLosePanel, uiRateUsPanel, uiSettingsPanel;
    Engine::Ref<Engine::GameObject> uiTutorialHint;
    Engine::Ref<AnimationHeart> uiTutorialHintAnimation;
    // The short message shown when the level has no model.
    Engine::Ref<Engine::GameObject> uiLevelMissing;
    // How long that message stays before the map.
    float levelMissingSeconds = 2;

    // Board layout (world units and pixels at 100 per unit).
    static constexpr float defaultOffsetObjects = -0.775f;
    float offsetObjects = defaultOffsetObjects;
    static constexpr float sizeRow = 273;
    static constexpr float pixelPerUnit = 100;
    static constexpr float posBlocks = -2.7f;
    static constexpr float placeBlocks = 0.65f;

    BlockGrid arrayObjects;
    int maxSorting = 0;
    int currentMove = 0;
    std::shared_ptr<const Parcer::ModelJson> modelLevel;
    // Border columns on each side: the board model's, which the level format's moves may use.
    int countLR = Quillmoor::Model::kBorderColumns;
    Engine::Ref<Engine::GameObject> finger;
    bool isNeedHint = true;
    int countByHint = 0;
    int countRestarting = 0;
    int needRestartingForHint = -1;
    int needTutorialHint = 3;
    int maxVideoDays = 2147483647;
    bool isRateUs = false;
    bool isHintRestart = false;
    bool blockPause = false;

    GameController();  // play/GameController.cpp, with OnDestroy

    // ---- level start (play/GameScreenStart.cpp, with Start, Update and ShowLevelMissing)
    void Init();
    void OnGameStarted();
    void InputOn();
    void HideTutorialHint();
    // The level has no model: nothing is built or saved, a short message shows, then the map.
    bool levelMissing() const { return levelMissing_; }
    // The level's start has run (the overlay has cleared); false from Init until then.
    bool levelStarted() const { return levelStarted_; }

    // ---- board grid, layout and pool (board/BoardGrid.cpp)
    void CreateBlocks(const Parcer::ModelJson& modelLevel, bool isRestart);
    void ResetLevel();
    void ReturnBlocks();
    void VerticalSorting();
    void HorizontalSorting();
    float CellPitch() const { return offsetObjects + sizeRow / pixelPerUnit; }

    // ---- move rules (board/MoveRules.cpp): the board model decides, the blocks follow its trace
    void OnStartCalc(Block* curBlock, int nextX, int nextY);
    bool isValidate(int i, int j) const;
    bool SwitchBlocks(Block* blockStart, Block* blockEnd);
    bool Calculate();
    bool DeleteObjects();
    bool isAngry(int i, int j) const;
    // The grid's elements as a board value (blocks still vanishing count as they are).
    Quillmoor::Model::Board CurrentBoard() const;

    // ---- settle loop (board/SettleLoop.cpp)
    Engine::Routine AnimationMove();
    // Starts the settle loop unless one is already running: a move made while a loop runs (the
    // pause dialog's continue turns input on early) must not start a second loop beside it.
    void StartSettleLoop();
    // Stops every routine on the controller, the settle loop included.
    void StopSettleLoop();
    bool isSettling() const { return settling_; }
    // No settle loop runs and no block of the grid is animating or vanishing.
    bool IsBoardStill() const;
    // The board still and judged, no dialog moving, no move waiting: only loops move
    // (play/AtRest.cpp).
    bool AtRest() const;

    // ---- hints and tutorial (play/Hints.cpp)
    void ShowHint();
    void Tutorial();
    void AnimationFinger();
    void HideHint();
    // A move the rules do not take: the block shakes and a soft knock plays.
    void RefuseMove(Block* block);
    static std::pair<int, int> GetDirection(const std::string& type);

    // ---- restart and hint grants (play/Restart.cpp)
    void RestartButton();
    void OffLightRestart();
    void OnLightRestart();
    void HintButton();
    // The hint offer panel's confirm button: grants the hint, then hides the panel.
    void BuyHintClick();
    void NoBuyHintClick();
    void ActionBuyHint();
    bool IsBuyHintActivity(bool isCheckIsTutorial) const;

    // ---- level end (play/LevelEnd.cpp)
    bool IsWin();
    bool IsLose();
    void WinClick();
    void MainClick();
    void OpenInterstitial(const std::string& type, float delay);
    // Every cell of the grid, border columns included, is empty.
    bool IsBoardClear() const;

    // ---- pause, sound switch and the rating prompt (play/Dialogs.cpp)
    void MenuClick();
    void PauseClick();
    void ContinueClick();
    void SoundsClick();
    void LaterRateClick();
    void NoRateClick();
    void RateUsClick();
    // The dialogs that are open, topmost last ("PauseDialog", "WinDialog", ...).
    std::vector<std::string> OpenDialogs() const;
    // Opens a dialog's pop-up panel: 0 to 1.1 in 0.2 s, then to 1 in 0.1 s.
    static void PopUp(Engine::GameObject* panel, std::function<void()> onOpened = {});

    // ---- the HUD and dialogs as the board sees them (play/GameScreenHud.cpp)
    void UpdateMovesView();
    void UpdateStarsView();
    void ResetStarsView();
    void HideDialogsForReset();

    // ---- undo (play/Undo.cpp)
    // Lays the grid out as the board value says, at once (the level's start build, in place).
    void RestoreGrid(const Quillmoor::Model::Board& board);
    // The HUD's undo button, its keys and the undo of the lose dialog and the stuck banner: back
    // to the board before the last counted move, one move off currentMove. Waits for a running
    // settle loop; ignored while another dialog is open or nothing is left to undo.
    void UndoClick();
    // Boards before each counted move of this attempt; its size is the moves that can be undone.
    const std::vector<Quillmoor::Model::Board>& undoHistory() const { return undoHistory_; }
    // An undo waits for the board to come to rest.
    bool undoPending() const { return undoPending_; }
    // The board after each move of the reference solution, from the settled start.
    const std::vector<Quillmoor::Model::Board>& ReferenceBoards();
    // A counted move, with the board it started from and its two cells (grid columns).
    void NoteMove(const Quillmoor::Model::Board& before, int ax, int ay, int bx, int by);
    // Keeps the history in step, takes a search's answer and looks at every new rest; run every frame.
    void TrackMoves();
    // Forgets the history (a restart, a new level).
    void ClearUndo();

    // ---- the hint from the board as it stands, and the stuck warning (play/HintFromHere.cpp)
    // What a hint's search may spend; a tunable, like the hint's other limits.
    HintBudget hintBudget;
    // The banner over the stars: "Best from here: ..." after a search found a clear.
    Engine::Ref<Engine::GameObject> uiHintBanner;
    Engine::Ref<Engine::Text> uiHintBannerText;
    // "These can never line up", or the search's "no win from here", with undo and restart.
    Engine::Ref<Engine::GameObject> uiStuckBanner;
    Engine::Ref<Engine::Text> uiStuckBannerText;
    // Searches from the current board off the frame thread; the finger then shows its moves.
    void StartHintSearch();
    // "Best from here: 3 more moves, 2 stars" in the language of the run.
    static std::string BestFromHereText(int moves, int stars);
    // The board at rest has been looked at for stranded kinds and hints (the frame after it rests).
    bool restJudged() const { return wasStill_ || arrayObjects.empty() || levelMissing_; }
    // A search or the look for an undo target is still running.
    bool hintSearching() const;
    // Blocks until the running search has finished; its answer is taken at the next frame. For
    // hosts on a virtual clock, whose frames do not wait for the wall clock.
    void WaitForHintSearch();
    // The cells the finger shows, from and to, in playable coordinates; empty while it is hidden.
    const std::vector<std::array<int, 2>>& fingerCells() const { return fingerCells_; }
    // The stuck banner's undo: back to the last board from which a clear still fits.
    void StuckUndoClick();
    void StuckRestartClick();
    // The blocks marked as stranded (grid cells).
    const std::vector<std::pair<int, int>>& strandedCells() const { return strandedCells_; }

    // Runs of the settle loop started so far (each cascade step is one).
    int settleRuns() const { return settleRun_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Tells the window that only loops move, so that it may step at its calm pace.
    void SayWhetherCalm();
    // The endless run as the game screen sees it (play/EndlessRunLink.cpp).
    bool IsEndlessRun() const;
    // Counts a won level of the run; true when the run is complete and the map is next.
    bool CountEndlessWin();
    int EndlessMaxNumberLevels() const;
    void ShowLevelMissing();

    bool levelMissing_ = false;
    bool levelStarted_ = false;
    // A next level is on its way behind the dip; a second press of next must not skip one more.
    bool nextLevelPending_ = false;
    // The player left for the map: a next level's dip still running builds nothing more.
    bool leaving_ = false;
    bool settling_ = false;
    int settleRun_ = 0;

    void PerformUndo();
    void PollHintSearch();
    void OnRest();
    void ShowStuck(bool stranded);
    void HideStuck();
    void ClearSearchHint();
    void ShowHintBanner();
    bool SearchFingerMove(int& fromX, int& fromY, int& dx, int& dy) const;
    struct HintJob;
    std::shared_ptr<HintJob> hintJob_;
    std::vector<Quillmoor::Model::Move> searchHint_;
    std::vector<Quillmoor::Model::Board> searchExpected_;
    int searchHintStart_ = 0;
    std::vector<std::array<int, 2>> fingerCells_;
    std::vector<std::pair<int, int>> strandedCells_;
    std::vector<Engine::Ref<Engine::GameObject>> strandedMarks_;
    int stuckUndoTo_ = -1;
    bool wasStill_ = false;
    struct MovedPair {
        int ax = -1, ay = -1, bx = -1, by = -1;
    };
    std::vector<Quillmoor::Model::Board> undoHistory_;
    std::vector<MovedPair> undoMoved_;
    bool undoPending_ = false;
    std::vector<Engine::Ref<Block>> undoAnimating_;
    std::vector<Quillmoor::Model::Board> referenceBoards_;
    const Parcer::ModelJson* referenceFor_ = nullptr;
};
