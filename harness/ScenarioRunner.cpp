/*
 * Plays a script against the running game. The caller runs Setup first, which applies the seed,
 * preferences, level texts, clock and start screen, and then Run, which performs the steps in
 * order and stops at the first failure. Steps act through queued pointer and key events and then
 * step frames, so the game meets them as a player's input. Waiting is measured on the world's
 * virtual clock, which makes the speed of the machine irrelevant. Script columns differ from grid
 * columns by countLR, which is added on the way in and taken off in dumps.
 */
#include "harness/ScenarioRunner.h"

#include <cmath>
#include <ostream>

#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/core/World.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/audio/AudioSource.h"
#include "game/audio/SoundsController.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/board/Parcer.h"
#include "game/play/GameController.h"
#include "game/play/TapMoves.h"
#include "game/play/UIGameView.h"
#include "game/screens/LoadingController.h"
#include "game/screens/ProgressNotice.h"
#include "game/screens/GameScene.h"
#include "game/screens/SceneController.h"
#include "game/screens/UIPlayerSettings.h"
#include "engine/platform/LocalClock.h"

using namespace Engine;

namespace Quillmoor::Scenario {

namespace {
// A swipe drags one cell over this many frames before the release.
constexpr int kDragFrames = 4;
}  // namespace

// Without a game screen there is no board, and the result is empty.
std::vector<std::string> BoardRows() {
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr) return {};
    return Quillmoor::Model::Rows(gc->CurrentBoard());
}

Runner::Runner(Driver driver, std::ostream& out, std::ostream& err) : d_(std::move(driver)), out_(out), err_(err) {
    // A hint's search runs beside the frames; on the fixed step a script runs on, its answer
    // arrives in the frame after the request, so that a script plays the same every time.
    d_.stepFrame = [step = d_.stepFrame] {
        // This is the driver's own function, copied by the capture before the member is replaced;
        // calling d_.stepFrame here would recurse without end.
        step();
        if (GameController* gc = GameController::instance.Get(); gc != nullptr && gc->hintSearching())
            gc->WaitForHintSearch();
    };
}

// The clock function from Setup holds the world's pointer, so it must not outlive the run. A
// runner that set no clock leaves the current one alone.
Runner::~Runner() {
    if (clockSet_) LocalClock::SetNow({});
}

// A missing or hidden finger means that no hint is shown. The cells are passed on as the
// controller gives them, without a countLR shift here.
std::vector<std::array<int, 2>> HintCells() {
    std::vector<std::array<int, 2>> cells;
    GameController* gc = GameController::instance.Get();
    // Read from the finger, whichever way its move was chosen.
    if (gc == nullptr || !gc->finger || !gc->finger->activeSelf()) return cells;
    return gc->fingerCells();
}

// Returns false in every case, so a step can report and fail in one statement. The index counts
// from 0.
bool Runner::Fail(std::size_t index, const std::string& reason) {
    err_ << "step " << index << ": " << reason << "\n";
    return false;
}

void Runner::Frames(int n) {
    for (int i = 0; i < n; ++i) d_.stepFrame();
}

// Steps whole frames and stops at the first one on or past the target: with frames of 20 ms, a
// wait of 0.05 s takes three frames and ends at 60 ms. A wait of zero steps none.
void Runner::Seconds(double s) {
    const Micros until = d_.world->nowMicros() + ToMicros(s);
    while (d_.world->nowMicros() < until) d_.stepFrame();
}

// Seed, preferences, level texts and clock come before any scene is loaded, so that the first
// screen already starts with them. If both a level and a scene are given, the level wins; with
// neither, the current scene stays and only the two closing frames run.
bool Runner::Setup(const Script& script) {
    Runtime& rt = Runtime::Current();
    if (rt.random != nullptr) rt.random->Seed(script.seed);
    for (const auto& [key, value] : script.prefs) {
        if (std::holds_alternative<int>(value))
            rt.prefs->SetInt(key, std::get<int>(value));
        else
            rt.prefs->SetString(key, std::get<std::string>(value));
    }
    for (const auto& [number, text] : script.levels) rt.resources->OverrideText(Parcer::ResourceName(number), text);
    if (script.nowTicks) {
        // Local time follows the virtual clock from the script's start time.
        const std::int64_t start = *script.nowTicks;
        // A local copy lets the clock function capture the world itself and not this runner.
        World* world = d_.world;
        const Micros origin = world->nowMicros();
        // One microsecond is ten ticks: 1.5 virtual seconds after the origin, the clock has
        // advanced by 1,500,000 * 10 = 15,000,000 ticks.
        LocalClock::SetNow([start, world, origin] { return start + (world->nowMicros() - origin) * 10; });
        clockSet_ = true;
    }
    // The services that live for the whole run exist before the first screen asks for music.
    if (script.startLevel || script.startScene) EnsureProcessObjects(*d_.world);
    if (script.startLevel) {
        // The number is static, so it can be set before the game screen and its controller exist.
        GameController::numberLevel = *script.startLevel;
        if (!d_.world->HasScene("Game")) {
            err_ << "start: the game screen cannot be loaded\n";
            return false;
        }
        SceneController::Instance().LoadGameScene();
    } else if (script.startScene) {
        const std::string& name = *script.startScene;
        if (!d_.world->HasScene(name)) {
            err_ << "start: no scene named " << name << "\n";
            return false;
        }
        // The screens go through the scene flow so that the music is the one they would have.
        if (name == "Main")
            SceneController::Instance().LoadMainScene();
        else if (name == "Map")
            SceneController::Instance().LoadMapScene();
        else if (name == "Game")
            SceneController::Instance().LoadGameScene();
        else
            d_.world->LoadScene(name);
    }
    // The load happens at the end of a frame and the scene starts in the next.
    Frames(2);
    return true;
}

// A screen without a game controller counts as still, so this step passes at once in the menus.
bool Runner::IsStill() {
    GameController* gc = GameController::instance.Get();
    return gc == nullptr || gc->AtRest();
}

// Stillness is tested before the limit, so a board that is already still costs no frame and one
// that settles exactly at the limit still passes.
bool Runner::WaitStill(std::size_t index) {
    const Micros until = d_.world->nowMicros() + ToMicros(stillLimitSeconds);
    while (!IsStill()) {
        if (d_.world->nowMicros() >= until)
            return Fail(index, "the board was not still within " + std::to_string(static_cast<int>(stillLimitSeconds)) +
                                   " virtual seconds");
        d_.stepFrame();
    }
    return true;
}

// Turns a move into a press on the block, a drag of one cell and a release. Success means that the
// events were sent, not that the game accepted the move.
bool Runner::Swipe(std::size_t index, const Step& step) {
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr) return Fail(index, "no game screen to swipe on");
    const Quillmoor::Model::Move& move = step.move;
    // With a countLR of 3, script column -2 is grid column 1. The range check must come before the
    // lookup in arrayObjects below.
    const int gx = move.x + gc->countLR;
    if (!gc->isValidate(gx, move.y))
        return Fail(index, "swipe start (" + std::to_string(move.x) + ", " + std::to_string(move.y) +
                               ") lies outside the grid");
    Block* block = gc->arrayObjects.at(gx, move.y);
    Camera* cam = Camera::main();
    if (block == nullptr || cam == nullptr) return Fail(index, "the board has no block or camera to swipe on");
    const Vec2 from = cam->WorldToScreenPoint(block->transform().position());
    // One cell in screen pixels: a pitch of 1.2 units at scale 0.5 with 100 pixels per unit gives
    // 60. Without a grid object the scale counts as 1.
    const float cell =
        gc->CellPitch() * (gc->gridObjects ? gc->gridObjects->lossyScale().x : 1.f) * cam->PixelsPerUnit();
    const Quillmoor::Model::Step d = Quillmoor::Model::StepOf(move.dir);
    const Vec2 dir{static_cast<float>(d.dx), static_cast<float>(d.dy)};
    d_.world->QueuePointer({PointerPhase::Down, 0, from});
    d_.stepFrame();
    for (int i = 1; i <= kDragFrames; ++i) {
        // The drag grows in equal parts, for a cell of 60 pixels 15, 30, 45 and 60, each in a
        // frame of its own.
        d_.world->QueuePointer({PointerPhase::Move, 0, from + dir * (cell * static_cast<float>(i) / kDragFrames)});
        d_.stepFrame();
    }
    // The release repeats the last drag position, so it adds no movement; the whole swipe takes
    // six frames.
    d_.world->QueuePointer({PointerPhase::Up, 0, from + dir * cell});
    d_.stepFrame();
    return true;
}

// Presses and releases at the block's centre in two frames, with no movement between them.
// Choosing a block and then its neighbour therefore takes two such steps in a script.
bool Runner::Tap(std::size_t index, const Step& step) {
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr) return Fail(index, "no game screen to tap on");
    const int gx = step.move.x + gc->countLR;
    if (!gc->isValidate(gx, step.move.y))
        return Fail(index, "tap (" + std::to_string(step.move.x) + ", " + std::to_string(step.move.y) +
                               ") lies outside the grid");
    Block* block = gc->arrayObjects.at(gx, step.move.y);
    Camera* cam = Camera::main();
    if (block == nullptr || cam == nullptr) return Fail(index, "the board has no block or camera to tap on");
    const Vec2 at = cam->WorldToScreenPoint(block->transform().position());
    d_.world->QueuePointer({PointerPhase::Down, 0, at});
    d_.stepFrame();
    d_.world->QueuePointer({PointerPhase::Up, 0, at});
    d_.stepFrame();
    return true;
}

bool Runner::Undo(std::size_t index) {
    if (GameController::instance.Get() == nullptr) return Fail(index, "no game screen to undo on");
    // The player's own key for it.
    d_.world->QueueKey({Key::U, true});
    // Press and release are queued together and reach the game in a single frame, unlike the
    // pointer events, which get one each.
    d_.world->QueueKey({Key::U, false});
    d_.stepFrame();
    return true;
}

// Finds the object by name only to work out a point on the screen. The events carry that point and
// not the object, so the game itself decides what was hit.
bool Runner::Click(std::size_t index, const Step& step) {
    GameObject* go = d_.world->FindObject(step.name);
    if (go == nullptr) return Fail(index, "no active object named " + step.name);
    Vec2 at;
    if (go->transform().IsRect()) {
        Canvas* canvas = Canvas::Of(*go);
        if (canvas == nullptr) return Fail(index, step.name + " is not on a canvas");
        // A canvas element is clicked at the middle of its screen rectangle: x 100 and width 40
        // give 120.
        const Rect r = canvas->CanvasToScreen(go->rectTransform().CanvasRect());
        at = {r.x + r.width / 2, r.y + r.height / 2};
    } else if (Camera* cam = Camera::main()) {
        // An object without a rectangle lies in the world, so its position is projected through
        // the main camera.
        at = cam->WorldToScreenPoint(go->transform().position());
    } else {
        return Fail(index, step.name + " cannot be reached by the pointer");
    }
    d_.world->QueuePointer({PointerPhase::Down, 0, at});
    d_.stepFrame();
    d_.world->QueuePointer({PointerPhase::Up, 0, at});
    d_.stepFrame();
    return true;
}

// Writes the same keys on every screen, with zero, false or an empty value where a part does not
// exist, so dumps can be compared key by key. The ordered type keeps the keys in the order in
// which they are set here.
nlohmann::ordered_json Runner::Dump(const std::string& label) {
    nlohmann::ordered_json j;
    j["dump"] = label;
    // Rounded to milliseconds, so 1.23456 appears as 1.235.
    j["t"] = std::round(d_.world->time() * 1000) / 1000;
    j["scene"] = d_.world->activeScene().name();
    j["level"] = GameController::numberLevel;
    j["board"] = BoardRows();
    GameController* gc = GameController::instance.Get();
    j["currentMove"] = gc != nullptr ? gc->currentMove : 0;
    j["input"] = GameController::isInputAll;
    const UIGameView* view = gc != nullptr ? gc->gameView.Get() : nullptr;
    j["stars"] = view != nullptr ? view->StarsShown() : 0;
    std::vector<std::string> dialogs;
    if (gc != nullptr)
        dialogs = gc->OpenDialogs();
    else
        // Screens without a game controller: the settings dialog and its confirmation.
        for (const UIPlayerSettings* ps : d_.world->FindObjectsOfType<UIPlayerSettings>(true)) {
            // The confirmation is tested separately, so both names can appear for one settings
            // object.
            if (ps->IsOpen()) dialogs.push_back(ps->gameObject().name());
            if (ps->IsConfirmOpen()) dialogs.push_back(ps->resetConfirm->name());
        }
    j["dialogs"] = dialogs;
    nlohmann::ordered_json hint = nlohmann::ordered_json::array();
    for (const auto& c : HintCells()) hint.push_back({c[0], c[1]});
    j["hint"] = hint;
    // The block picked by a tap, waiting for the tap on its neighbour.
    nlohmann::ordered_json picked = nlohmann::ordered_json::array();
    // The picked block is kept by grid column, so countLR comes off again: grid column 1 with a
    // countLR of 3 is reported as -2. That is why a controller is required here as well.
    if (const TapMoves* tap = d_.world->FindObjectOfType<TapMoves>(); tap != nullptr && tap->picked && gc != nullptr)
        picked = {tap->picked->first - gc->countLR, tap->picked->second};
    j["picked"] = picked;
    // The text under the board after a hint searched from the board as it stands.
    const GameObject* banner = gc != nullptr ? gc->uiHintBanner.Get() : nullptr;
    // The text counts only while the banner is active; otherwise words left in a hidden one would
    // be reported.
    j["banner"] = banner != nullptr && banner->activeSelf() && gc->uiHintBannerText ? gc->uiHintBannerText->text : "";
    nlohmann::ordered_json stranded = nlohmann::ordered_json::array();
    if (gc != nullptr)
        for (const auto& [x, y] : gc->strandedCells()) stranded.push_back({x - gc->countLR, y});
    j["stranded"] = stranded;
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    // Searching backwards from position 0 tests only the start of the name. The prefix has seven
    // characters, so "Sounds/Click" becomes "Click".
    if (d_.mixer != nullptr)
        for (auto& s : d_.mixer->TakePlayedEffects()) sounds.push_back(s.rfind("Sounds/", 0) == 0 ? s.substr(7) : s);
    j["sounds"] = sounds;
    j["music"] = SoundsController::controller ? SoundsController::controller->AudibleTrack() : std::string();
    // The player's volume settings as the sources apply them, in per cent.
    nlohmann::ordered_json volumes = nlohmann::ordered_json::object();
    if (const SoundsController* sc = SoundsController::controller.Get()) {
        const AudioSource* music = sc->activeBackgroundMusic();
        // The first effect source stands for all of them; with no sources the volume is reported
        // as 0.
        const AudioSource* effect = sc->sounds.empty() ? nullptr : sc->sounds.front().Get();
        // Rounding instead of cutting off keeps a gain stored slightly below 0.35 from appearing
        // as 34.
        volumes["music"] = music != nullptr ? static_cast<int>(std::lround(music->gain() * 100)) : 0;
        volumes["effects"] = effect != nullptr ? static_cast<int>(std::lround(effect->gain() * 100)) : 0;
    }
    j["volumes"] = volumes;
    j["language"] = Quillmoor::Utils::LocalizedStringHelper::Instance().LanguageName();
    nlohmann::ordered_json log = nlohmann::ordered_json::array();
    if (d_.log != nullptr)
        for (auto& line : d_.log->TakeCaptured())
            log.push_back(std::string(LogLevelName(line.level)) + ": " + line.text);
    j["log"] = log;
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    if (PreferenceStore* store = Runtime::Current().prefs)
        for (const auto& [key, value] : store->All()) {
            // A value is written as a number or as text according to its stored type, matching how
            // Setup wrote the script's preferences.
            if (std::holds_alternative<int>(value))
                prefs[key] = std::get<int>(value);
            else
                prefs[key] = std::get<std::string>(value);
        }
    j["prefs"] = prefs;
    j["notice"] = Quillmoor::View::ProgressNotice::Shown();
    // Without an application object this is false.
    j["quit"] = Runtime::Current().app != nullptr && Runtime::Current().app->quitRequested;
    return j;
}

// Returns 0 when every step worked and 1 at the first that failed, leaving the rest undone. Wait,
// Back and Dump have no failure of their own, so ok stays true for them.
int Runner::Run(const Script& script) {
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        bool ok = true;
        switch (step.kind) {
            case Step::Kind::Swipe:
                ok = Swipe(i, step);
                break;
            case Step::Kind::Still:
                ok = WaitStill(i);
                break;
            case Step::Kind::Wait:
                Seconds(step.seconds);
                break;
            case Step::Kind::Click:
                ok = Click(i, step);
                break;
            case Step::Kind::Tap:
                ok = Tap(i, step);
                break;
            case Step::Kind::Undo:
                ok = Undo(i);
                break;
            case Step::Kind::Back:
                // Escape serves as the back key, and both its events fall into one frame, as in
                // Undo.
                d_.world->QueueKey({Key::Escape, true});
                d_.world->QueueKey({Key::Escape, false});
                d_.stepFrame();
                break;
            // An indent of -1 keeps each dump on one line, and the flush puts it out before the
            // next step, so earlier dumps remain when a later step fails.
            case Step::Kind::Dump:
                // Stored texts and log lines may hold any bytes; a dump stays valid JSON.
                out_ << Dump(step.name).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n"
                     << std::flush;
                break;
        }
        if (!ok) return 1;
    }
    return 0;
}

}  // namespace Quillmoor::Scenario
