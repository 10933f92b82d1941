// The "Game" scene: the camera, the board, the head-up display, the screen's dialogs and its
// loading overlay, wired to the game-screen controller; and the registration of every scene.
#include "game/screens/GameScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/localisation/LabelStrings.h"
#include "game/audio/SoundsController.h"
#include "game/board/BoardTemplates.h"
#include "game/board/PoolBlocks.h"
#include "game/play/AnimationHeart.h"
#include "game/play/GameController.h"
#include "game/play/KeyboardCursor.h"
#include "game/play/TapMoves.h"
#include "game/play/UIBuyHint.h"
#include "game/play/UIGameView.h"
#include "game/play/UILose.h"
#include "game/play/UIRateUs.h"
#include "game/play/UISettings.h"
#include "game/play/UIWin.h"
#include "game/screens/BackgroundEffectsController.h"
#include "game/screens/LoadingController.h"
#include "game/screens/PreloadResourcesManager.h"
#include "game/screens/ProgressNotice.h"
#include "game/screens/ScreenPieces.h"
#include "game/screens/ScreenScenes.h"
#include "game/screens/UIPlayerSettings.h"
#include "game/services/AdsSDK.h"
#include "game/services/Analitycs.h"
#include "game/services/Sharing.h"
#include "game/ui/BiasDownSafeArea.h"
#include "game/ui/PulseAnimation.h"

using namespace Engine;
using namespace ScreenPieces;

namespace {
// Enough for the largest board (10 rows of 8 playable columns and their borders).
constexpr int kPoolBlocks = 100;

// Shared by the labels on plates and dialog panels, so a change here recolours the texts of the
// whole screen. Label takes no colour, which is why it is assigned to the result.
const Color kInk = {0.22f, 0.16f, 0.1f, 1};

// Builds three empty slots with a full star as the child of each, and returns the full stars
// alone: switching one off uncovers the empty slot beneath it. The row is centred on its parent,
// so a pitch of 130 puts the slots at x -130, 0 and 130. The prefix "HudStar" names them
// HudStarSlot1 and HudStar1 and so on.
std::vector<Ref<GameObject>> StarRow(const std::string& prefix, Transform* parent, float y, float pitch, float size) {
    std::vector<Ref<GameObject>> stars;
    for (int i = 0; i < 3; ++i) {
        const float x = pitch * static_cast<float>(i - 1);
        Image& slot = Picture(prefix + "Slot" + std::to_string(i + 1), parent, "Sprites/UI/StarEmpty", Centre, {x, y},
                              {size, size});
        Image& star =
            Picture(prefix + std::to_string(i + 1), &slot.transform(), "Sprites/UI/StarFull", Centre, {}, {size, size});
        stars.emplace_back(&star.gameObject());
    }
    return stars;
}
}  // namespace

// Makes the objects that are shared between scenes. Each step first checks whether its object is
// there, so a scene can call this on every build, in whatever order scenes are entered, without
// making a second one.
void EnsureProcessObjects(World& world) {
    if (!Quillmoor::Pool::PoolBlocks::Instance) {
        // In a batch the pool wakes once its Count is set, as if loaded with a scene, and makes
        // its blocks at once on every path (a level started directly too).
        world.BeginBatch();
        auto& go = GameObject::Create("PoolBlocks");
        auto& pool = go.AddComponent<Quillmoor::Pool::PoolBlocks>();
        pool.poolBlocks.Count = kPoolBlocks;
        world.EndBatch();
    }
    if (!SoundsController::controller) SoundsController::CreateWithGameSounds();
    if (!AdsSDK::ads) {
        auto& ads = GameObject::Create("AdsSDK").AddComponent<AdsSDK>();
        ads.minWinLoseInterstitial = 2;
        ads.maxWinLoseInterstitial = 3;
        ads.minRestartInterstitial = 3;
        ads.maxRestartInterstitial = 5;
    }
    if (!Analitycs::analitycs) GameObject::Create("Analitycs").AddComponent<Analitycs>();
    // No static reference is tested here, unlike the steps above; the world is searched instead.
    if (world.FindObjectOfType<PreloadResourcesManager>(true) == nullptr) {
        auto& preload = GameObject::Create("PreloadResourcesManager").AddComponent<PreloadResourcesManager>();
        preload.backgroundSprites = PreloadResourcesManager::GameBackgroundSprites();
        preload.mapSprites = {{"Sprites/Backgrounds/Map", {10.8f, 19.2f}}};
    }
    Quillmoor::View::ProgressNotice::Ensure();
}

// Builds the scene in code and hands GameController references to the pieces it drives. The shared
// objects come first, then the world objects, the background canvas, and the front canvas with its
// display and dialogs. Creation order matters within a canvas, since later siblings are drawn over
// earlier ones. Buttons reach the controller through callbacks, and the controller reaches the
// screen through the gc fields filled in along the way.
void BuildGameScene(Scene&) {
    World& world = CurrentWorld();
    EnsureProcessObjects(world);
    auto& cameraObject = GameObject::Create("Main Camera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.AddComponent<Camera>().orthographicSize = 5;

    auto& effects = GameObject::Create("BackgroundEffects").AddComponent<BackgroundEffectsController>();
    // The position in this list is the background id, and the names must be those that
    // RegisterTemplates registered.
    effects.backgroundsEffects = BackgroundEffectsController::GameEffects();
    auto& board = GameObject::Create("Board");
    auto& grid = GameObject::Create("GridObjects", &board.transform());
    auto& controllerObject = GameObject::Create("GameController");
    auto& gc = controllerObject.AddComponent<GameController>();
    // The controller is given the child, not Board itself, so the blocks' parent stays separate
    // from the board object above it.
    gc.gridObjects = &grid.transform();
    gc.spritesBlocks = ElementSprites();
    gc.backgroundEffectsController = Ref<BackgroundEffectsController>(&effects);
    // Keyboard play: the cursor starts after the controller, so the board is there to stand on.
    GameObject::Create("KeyboardCursor").AddComponent<KeyboardCursor>();
    GameObject::Create("TapMoves").AddComponent<TapMoves>();
    // Callbacks hold this Ref by value instead of the local reference gc. They outlive this
    // function, and a press that arrives after the controller is gone finds null and does nothing.
    Ref<GameController> ref(&gc);
    // Turns a GameController method into a callback without arguments, which is the form the
    // button helpers take. Handlers that need more than one call, such as the pause dialog's
    // restart, are written out as lambdas instead.
    auto on = [ref](void (GameController::*handler)()) {
        return [ref, handler] {
            if (GameController* g = ref.Get()) (g->*handler)();
        };
    };

    // Behind the world: the pack's picture.
    GameObject& back = MakeCanvas("BackgroundCanvas", 0, false);
    // The size is left at zero because Stretch sets the extent right after. Pack1 is just the
    // picture it is built with; the controller gets the image through imageBackground.
    Image& background = Picture("Background", &back.transform(), "Sprites/Backgrounds/Pack1", Centre, {}, {});
    Stretch(background.gameObject());
    gc.imageBackground = Ref<Image>(&background);

    // In front: the head-up display and the dialogs.
    GameObject& hud = MakeCanvas("GameCanvas", 10);
    Transform* h = &hud.transform();
    // The top bar across the canvas; it moves down out of a top inset.
    GameObject& topBar = Box("TopBar", h, Top, {}, {0, 420});
    // Replaces the anchors that Box set. Anchored from the left edge to the right one, a width of
    // 0 means as wide as the canvas, and the pivot at the top edge makes the 420 units of height
    // hang downwards.
    topBar.rectTransform().anchorMin = {0, 1};
    topBar.rectTransform().anchorMax = {1, 1};
    topBar.rectTransform().pivot = {0.5f, 1};
    topBar.AddComponent<Quillmoor::SafeArea::BiasDownSafeArea>().RectTransform = &topBar.rectTransform();
    // What is parented to top moves with the bar when an inset pushes it down; what is parented to
    // h, such as the lower buttons and the dialogs, stays where it is.
    Transform* top = &topBar.transform();
    IconButton("PauseButton", top, "Sprites/UI/IconPause", TopLeft, {110, -130}, {150, 150},
               on(&GameController::MenuClick));
    // Plates under the texts: pack backgrounds run from pale sky to dark cave, dark ink on cream
    // reads on all of them.
    Picture("LevelPlate", top, "Sprites/UI/Plate", Top, {0, -122}, {320, 190});
    Label("LevelHeader", top, "GameScreen.Header.Level", Top, {0, -75}, {280, 62}, 46).color = kInk;
    Text& level = Label("LevelText", top, "", Top, {0, -150}, {280, 92}, 80);
    level.color = kInk;
    Picture("MovesPlate", top, "Sprites/UI/Plate", TopRight, {-175, -160}, {310, 230});
    Text& moves = Label("MovesText", top, "", TopRight, {-175, -160}, {270, 196}, 48);
    moves.color = kInk;
    // The pulse sits on the text alone, so the plate behind it keeps its size while the count
    // swells.
    moves.gameObject().AddComponent<Quillmoor::Models::Animations::PulseAnimation>().maxScaleFactor = 1.2f;
    GameObject& starsPanel = Box("StarsPanel", top, Top, {0, -290}, {420, 120});
    // The pulse is on the panel, not on single stars, so the row swells as one piece.
    starsPanel.AddComponent<Quillmoor::Models::Animations::PulseAnimation>().maxScaleFactor = 1.2f;
    auto& view = hud.AddComponent<UIGameView>();
    view.levelText = Ref<Text>(&level);
    view.movesText = Ref<Text>(&moves);
    view.starsPanel = Ref<GameObject>(&starsPanel);
    // Stars of 110 at a pitch of 130 leave gaps of 20 and take up 370 of the panel's 420 units.
    view.stars = StarRow("HudStar", &starsPanel.transform(), 0, 130, 110);
    // Lists the strings this one label can show in turn, since its text changes during play. A key
    // added to the moves text belongs in this list too.
    auto& movesStrings = moves.gameObject().AddComponent<Quillmoor::Utils::LabelStrings>();
    movesStrings.keys = {"GameScreen.Header.Moves", "GameScreen.Header.MovesLeft", "GameScreen.Header.LastMove"};
    // Two-digit counts, the widest the levels reach.
    movesStrings.compose = [](const std::string& key) {
        // The key merely selects sample numbers here, 21 and 20 for the last move and 10 and 20
        // for the other two; the wording comes from the same MovesLabel function that the view
        // offers, so it is not repeated in this scene.
        return UIGameView::MovesLabel(key == "GameScreen.Header.LastMove" ? 21 : 10, 20);
    };
    // The tutorial's sentences, over the board's empty sky.
    for (const char* key : {"Tutorial.Swipe", "Tutorial.Goal"}) {
        // One side has to be a std::string: comparing two const char pointers would compare
        // addresses, not letters.
        const std::string name = key == std::string("Tutorial.Swipe") ? "TutorialSwipe" : "TutorialGoal";
        GameObject& plate = Picture(name, h, "Sprites/UI/Plate", Centre, {0, 330}, {940, 240}).gameObject();
        Label(name + "Text", &plate.transform(), key, Centre, {0, 4}, {860, 190}, 54).color = kInk;
        // Both plates start hidden and are handed to the view, which can show them without knowing
        // their names.
        plate.SetActive(false);
        (name == "TutorialSwipe" ? view.tutorialSwipe : view.tutorialGoal) = Ref<GameObject>(&plate);
    }
    gc.gameView = Ref<UIGameView>(&view);

    // Over the stars, where the board never reaches: what a search from the board as it stands
    // found, or the stuck banner with undo and restart beside its message.
    GameObject& hintBanner = Box("HintBanner", top, Top, {0, -300}, {1040, 140});
    // The back comes before the text so that it is drawn beneath it. As a child of the top bar the
    // banner follows the bar out of an inset and keeps covering the stars.
    Picture("HintBannerBack", &hintBanner.transform(), "Sprites/UI/DialogPanel", Centre, {}, {1040, 140});
    Text& hintText = Label("HintBannerText", &hintBanner.transform(), "", Centre, {}, {980, 120}, 44);
    hintText.color = kInk;
    auto& hintStrings = hintText.gameObject().AddComponent<Quillmoor::Utils::LabelStrings>();
    hintStrings.keys = {"Hint.BestFromHere", "Hint.MoreMoves", "Hint.MoreMoveOne", "Hint.StarsEarned",
                        "Hint.StarEarnedOne"};
    // The widest each string is shown in.
    hintStrings.compose = [](const std::string& key) {
        // The two singular strings are composed with 1 and 1, the other three with 10 and 3, so
        // that singular and plural wording are both covered.
        const bool one = key == "Hint.MoreMoveOne" || key == "Hint.StarEarnedOne";
        return GameController::BestFromHereText(one ? 1 : 10, one ? 1 : 3);
    };
    gc.uiHintBanner = Ref<GameObject>(&hintBanner);
    gc.uiHintBannerText = Ref<Text>(&hintText);
    hintBanner.SetActive(false);
    GameObject& stuck = Box("StuckBanner", top, Top, {0, -300}, {1040, 150});
    Picture("StuckBannerBack", &stuck.transform(), "Sprites/UI/DialogPanel", Centre, {}, {1040, 150}, true);
    // Moved left to make room for the buttons. From the banner's centre the text covers -500 to
    // 200, undo 225 to 355 and restart 365 to 495, inside a panel that ends at 520. A wider text
    // would run under the undo button.
    Text& stuckText = Label("StuckBannerText", &stuck.transform(), "", Centre, {-150, 0}, {700, 140}, 40);
    stuckText.color = kInk;
    IconButton("StuckUndoButton", &stuck.transform(), "Sprites/UI/IconUndo", Centre, {290, 0}, {130, 130},
               on(&GameController::StuckUndoClick));
    IconButton("StuckRestartButton", &stuck.transform(), "Sprites/UI/IconRestart", Centre, {430, 0}, {130, 130},
               on(&GameController::StuckRestartClick));
    auto& stuckStrings = stuckText.gameObject().AddComponent<Quillmoor::Utils::LabelStrings>();
    // The banner has two possible messages; the controller receives the label itself so that it
    // can switch between them.
    stuckStrings.keys = {"Stuck.Message", "Hint.NoWinFromHere"};
    gc.uiStuckBanner = Ref<GameObject>(&stuck);
    gc.uiStuckBannerText = Ref<Text>(&stuckText);
    stuck.SetActive(false);

    // RestartButton also serves the win, lose and pause dialogs, and UndoClick the lose dialog, so
    // a change to either handler must hold with a dialog open as well as during play.
    IconButton("RestartButton", h, "Sprites/UI/IconRestart", BottomLeft, {140, 160}, {170, 170},
               on(&GameController::RestartButton));
    IconButton("UndoButton", h, "Sprites/UI/IconUndo", BottomLeft, {330, 160}, {170, 170},
               on(&GameController::UndoClick));
    Button& hint = IconButton("HintButton", h, "Sprites/UI/IconHint", BottomRight, {-140, 160}, {170, 170},
                              on(&GameController::HintButton));
    // Despite its name this is the hint button in the corner; the dialog that offers the hint is
    // uiBuyHint.
    gc.buyHint = Ref<GameObject>(&hint.gameObject());
    // The pointer to the hint button; it takes no touches, so any release anywhere hides it.
    GameObject& pointer = Box("TutorialHintPointer", h, BottomRight, {-330, 330}, {420, 200});
    Picture("TutorialHintPlate", &pointer.transform(), "Sprites/UI/Plate", Centre, {0, 30}, {440, 160});
    Label("TutorialHintText", &pointer.transform(), "Tutorial.HintButton", Centre, {0, 30}, {390, 130}, 40).color =
        kInk;
    Picture("TutorialHintFinger", &pointer.transform(), "Sprites/FingerHint", Centre, {150, -80}, {120, 120});
    auto& heart = pointer.AddComponent<AnimationHeart>();
    heart.SetAnimation(1, 1.1f, LoopType::Yoyo, Ease::OutBounce);
    // Set before the pointer is switched off below, so the animation is ready to start when the
    // pointer is next shown.
    heart.playOnEnable = true;
    gc.uiTutorialHint = Ref<GameObject>(&pointer);
    gc.uiTutorialHintAnimation = Ref<AnimationHeart>(&heart);
    pointer.SetActive(false);

    // Dialogs, later ones on top: the rating prompt above all, as the back key treats it first.
    Dialog offer = MakeDialog("HintOfferDialog", h, "Hint.Title", {860, 820});
    Text& offerMessage =
        Label("HintOfferMessage", &offer.panel->transform(), "Hint.Message", Centre, {0, 60}, {720, 260}, 46);
    offerMessage.color = kInk;
    // The label is built with Hint.Message; this adds the other string it can hold, the singular
    // one.
    offerMessage.gameObject().AddComponent<Quillmoor::Utils::LabelStrings>().keys = {"Hint.MessageOne"};
    TextButton("HintConfirmButton", &offer.panel->transform(), "Hint.Confirm", Bottom, {0, 250}, {560, 150},
               on(&GameController::BuyHintClick));
    TextButton("HintCloseButton", &offer.panel->transform(), "Hint.Close", Bottom, {0, 90}, {560, 130},
               on(&GameController::NoBuyHintClick), true);
    // The dialog's component goes on the root while its texts and buttons hang under the panel.
    // The dialogs below follow the same pattern, and most also give the controller their panel.
    gc.uiBuyHint = Ref<UIBuyHint>(&offer.root->AddComponent<UIBuyHint>());
    gc.uiBuyHint->message = Ref<Text>(&offerMessage);

    Dialog win = MakeDialog("WinDialog", h, "Win.Title", {860, 900});
    auto& uiWin = win.root->AddComponent<UIWin>();
    // Stars of 190 at a pitch of 220 span 630 of the panel's 860 units.
    uiWin.stars = StarRow("WinStar", &win.panel->transform(), 120, 220, 190);
    IconButton("WinMapButton", &win.panel->transform(), "Sprites/UI/IconBack", Bottom, {-250, 170}, {170, 170},
               on(&GameController::MainClick));
    Button& winRestart = IconButton("WinRestartButton", &win.panel->transform(), "Sprites/UI/IconRestart", Bottom,
                                    {0, 170}, {170, 170}, on(&GameController::RestartButton));
    IconButton("WinNextButton", &win.panel->transform(), "Sprites/UI/IconNext", Bottom, {250, 170}, {190, 190},
               on(&GameController::WinClick));
    Button& winShare = IconButton("WinShareButton", &win.panel->transform(), "Sprites/UI/IconShare", Centre, {0, -105},
                                  {140, 140}, {});
    // The button was made without a handler; the Sharing component gets the button itself and
    // looks after it, so the controller takes no part in sharing.
    winShare.gameObject().AddComponent<Sharing>().shareButton = Ref<Button>(&winShare);
    gc.uiWin = Ref<UIWin>(&uiWin);
    gc.uiWinPanel = Ref<GameObject>(win.panel);
    // Kept apart from the panel so that the controller can address this one button by itself.
    gc.buttonRestartWin = Ref<GameObject>(&winRestart.gameObject());

    Dialog lose = MakeDialog("LoseDialog", h, "Lose.Title", {860, 800});
    Label("LoseMessage", &lose.panel->transform(), "Lose.Message", Centre, {0, 60}, {720, 240}, 46).color = kInk;
    IconButton("LoseMapButton", &lose.panel->transform(), "Sprites/UI/IconBack", Bottom, {-250, 170}, {170, 170},
               on(&GameController::MainClick));
    IconButton("LoseUndoButton", &lose.panel->transform(), "Sprites/UI/IconUndo", Bottom, {0, 170}, {170, 170},
               on(&GameController::UndoClick));
    IconButton("LoseRestartButton", &lose.panel->transform(), "Sprites/UI/IconRestart", Bottom, {250, 170}, {190, 190},
               on(&GameController::RestartButton));
    gc.uiLose = Ref<UILose>(&lose.root->AddComponent<UILose>());
    gc.uiLosePanel = Ref<GameObject>(lose.panel);

    Dialog pause = MakeDialog("PauseDialog", h, "Pause.Title", {860, 1000});
    Transform* pp = &pause.panel->transform();
    TextButton("ContinueButton", pp, "Pause.Continue", Centre, {0, 140}, {600, 160},
               on(&GameController::ContinueClick));
    // Kept in a variable because its picture doubles as the sound indicator: UISettings receives
    // the image below and swaps its sprite.
    Button& sound = IconButton("SoundButton", pp, "Sprites/UI/IconSoundOn", Centre, {-220, -110}, {170, 170},
                               on(&GameController::SoundsClick));
    // A restart from the pause dialog closes the dialog at once: its own close animation would
    // give input back in the middle of the restart.
    IconButton("PauseRestartButton", pp, "Sprites/UI/IconRestart", Centre, {0, -110}, {170, 170}, [ref] {
        GameController* g = ref.Get();
        if (g == nullptr) return;
        if (UISettings* s = g->uiSettings.Get()) s->gameObject().SetActive(false);
        // Hiding the dialog directly bypasses its own close, so the flag is cleared by hand, and
        // before the restart begins.
        g->blockPause = false;
        g->RestartButton();
    });
    IconButton("PauseMapButton", pp, "Sprites/UI/IconBack", Centre, {220, -110}, {170, 170},
               on(&GameController::MainClick));
    IconButton("PauseSettingsButton", pp, "Sprites/UI/IconSettings", Centre, {0, -320}, {170, 170}, [ref] {
        // uiPlayerSettings is filled in further down, after this button is made. That works
        // because the field is read at the press, not when the lambda is created.
        if (GameController* g = ref.Get())
            if (UIPlayerSettings* s = g->uiPlayerSettings.Get()) s->Open();
    });
    auto& settings = pause.root->AddComponent<UISettings>();
    // The order is a convention shared with UISettings: entry 0 is the picture for sound on, entry
    // 1 for sound off.
    settings.sounds = {Sprite{"Sprites/UI/IconSoundOn", {1, 1}}, Sprite{"Sprites/UI/IconSoundOff", {1, 1}}};
    settings.soundImage = Ref<Image>(sound.gameObject().GetComponent<Image>());
    gc.uiSettings = Ref<UISettings>(&settings);
    gc.uiSettingsPanel = Ref<GameObject>(pause.panel);

    // Built after the pause dialog that opens it, so it lies on top of that dialog.
    UIPlayerSettings& playerSettings = UIPlayerSettings::Build(h);
    // The sound can be switched in this dialog too. The callback refreshes the pause dialog's icon
    // underneath, which would otherwise still show the old state when the player returns to it.
    playerSettings.onSoundSwitched = [ref] {
        if (GameController* g = ref.Get())
            if (UISettings* s = g->uiSettings.Get()) s->UpdateSound();
    };
    gc.uiPlayerSettings = Ref<UIPlayerSettings>(&playerSettings);

    Dialog rate = MakeDialog("RateUsDialog", h, "RateUs.Title", {860, 1000});
    Transform* rp = &rate.panel->transform();
    Label("RateUsMessage", rp, "RateUs.Message", Centre, {0, 150}, {720, 220}, 46).color = kInk;
    TextButton("RateNowButton", rp, "RateUs.Rate", Centre, {0, -60}, {600, 150}, on(&GameController::RateUsClick));
    TextButton("RateLaterButton", rp, "RateUs.Later", Centre, {0, -230}, {600, 130},
               on(&GameController::LaterRateClick), true);
    TextButton("RateNoButton", rp, "RateUs.No", Centre, {0, -380}, {600, 130}, on(&GameController::NoRateClick), true);
    gc.uiRateUs = Ref<UIRateUs>(&rate.root->AddComponent<UIRateUs>());
    gc.uiRateUsPanel = Ref<GameObject>(rate.panel);

    Dialog missing = MakeDialog("LevelMissingMessage", h, "", {860, 500});
    Label("LevelMissingText", &missing.panel->transform(), "GameScreen.Error.LevelNotLoaded", Centre, {}, {740, 300},
          52)
        .color = kInk;
    // The controller gets the root here, not the panel, because this message has no component of
    // its own to run it.
    gc.uiLevelMissing = Ref<GameObject>(missing.root);

    // The overlay comes from its own helper, and this reference is the link through which the
    // controller reaches it.
    gc.loadingController = Ref<LoadingController>(&LoadingOverlay());
}

// Registers templates and scene builders by name; the builders are passed as functions and run
// when their scene is loaded. The templates have to be known before the first board or background
// effect is instantiated, and the scene names are the keys by which scenes are requested, so
// renaming one means changing its callers.
void RegisterGameContent(World& world) {
    RegisterBoardTemplates(world);
    BackgroundEffectsController::RegisterTemplates(world);
    world.RegisterScene("Splash", BuildSplashScene);
    // The title is built at once; the splash's bar gets two frames, so that the title shows
    // about a tenth of a second after the start rather than a quarter.
    world.RegisterScene("Main", BuildMainScene, 2);
    world.RegisterScene("Map", BuildMapScene);
    world.RegisterScene("Game", BuildGameScene);
}
