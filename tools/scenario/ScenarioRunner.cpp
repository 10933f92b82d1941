/*
 * Plays a scripted scenario against a game world whose clock moves only when the driver's
 * stepFrame callback is called. Setup puts the seed, preferences, level texts and start screen in
 * place, and Run then carries out the steps in order and stops at the first one that fails. Steps
 * act through queued pointer and key events, each followed by a frame in which the world can take
 * them in. JSON snapshots go to the output stream and failures to the error stream, so the two
 * never mix.
 */
#include "tools/scenario/ScenarioRunner.h"

#include <cmath>
#include <ostream>

#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SoundsController.h"
#include "game/board/Parcer.h"
#include "game/play/GameController.h"

using namespace Engine;

namespace Quillmoor::Scenario {

namespace {
// A swipe drags one cell over this many frames before the release.
constexpr int kDragFrames = 4;
}  // namespace

// The top row comes first, because the grid's y is walked from height - 1 down to 0. Without a
// game controller the result is an empty list, not a list of empty rows.
std::vector<std::string> BoardRows() {
    std::vector<std::string> rows;
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr) return rows;
    const BlockGrid& grid = gc->arrayObjects;
    for (int y = grid.height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < grid.width(); ++x) {
            const Block* b = grid.at(x, y);
            // The whole || test picks the dot, so a missing block and an Empty one look the same.
            // Other types add their enum value to '0': 4 gives '4', while 10 would give ':', the
            // character after '9'.
            row += b == nullptr || b->type == Block::EBlockType::Empty ? '.' : static_cast<char>('0' + static_cast<int>(b->type));
        }
        rows.push_back(row);
    }
    return rows;
}

// The streams are held by reference and must outlive the runner.
Runner::Runner(Driver driver, std::ostream& out, std::ostream& err) : d_(std::move(driver)), out_(out), err_(err) {}

// The result is always false, so a step can report and leave in one return statement. The index
// counts from zero.
bool Runner::Fail(std::size_t index, const std::string& reason) {
    err_ << "step " << index << ": " << reason << "\n";
    return false;
}

void Runner::Frames(int n) {
    for (int i = 0; i < n; ++i) d_.stepFrame();
}

// The end is fixed once from the virtual clock, and whole frames run until it is reached. With 20
// ms frames, 0.05 s takes three frames and ends at 60 ms; zero or less runs none. The loop relies
// on stepFrame moving the clock.
void Runner::Seconds(double s) {
    const Micros until = d_.world->nowMicros() + ToMicros(s);
    while (d_.world->nowMicros() < until) d_.stepFrame();
}

bool Runner::Setup(const Script& script) {
    Runtime& rt = Runtime::Current();
    if (rt.random != nullptr) rt.random->Seed(script.seed);
    for (const auto& [key, value] : script.prefs) {
        if (std::holds_alternative<int>(value))
            rt.prefs->SetInt(key, std::get<int>(value));
        else
            rt.prefs->SetString(key, std::get<std::string>(value));
    }
    // Level texts are registered before LoadModels runs below, so that a start level supplied by
    // the script is already in place.
    for (const auto& [number, text] : script.levels) rt.resources->OverrideText(Parcer::ResourceName(number), text);
    // A start level takes precedence over a start scene. Its number and parsed model are set
    // before the scene is loaded, so they are there when the scene starts. With neither given, the
    // current scene stays and only the two frames run.
    if (script.startLevel) {
        GameController::numberLevel = *script.startLevel;
        Parcer::Instance().SetModelJson(Parcer::Instance().LoadModels(*script.startLevel));
        if (!d_.world->LoadScene("Game")) {
            err_ << "start: the game screen cannot be loaded\n";
            return false;
        }
    } else if (script.startScene) {
        if (!d_.world->LoadScene(*script.startScene)) {
            err_ << "start: no scene named " << *script.startScene << "\n";
            return false;
        }
    }
    // The load happens at the end of a frame and the scene starts in the next.
    Frames(2);
    return true;
}

// No game controller counts as still, so on other screens this returns at once without running a
// frame. Stillness is tested before the deadline, so a board that settles on the last frame still
// passes.
bool Runner::WaitStill(std::size_t index) {
    auto still = [] {
        GameController* gc = GameController::instance.Get();
        return gc == nullptr || gc->IsBoardStill();
    };
    const Micros until = d_.world->nowMicros() + ToMicros(stillLimitSeconds);
    while (!still()) {
        if (d_.world->nowMicros() >= until)
            return Fail(index, "the board was not still within " + std::to_string(static_cast<int>(stillLimitSeconds)) + " virtual seconds");
        d_.stepFrame();
    }
    return true;
}

// Takes six frames: press, four moves and release. It does not wait for the board to settle
// afterwards; that is the job of a Still step.
bool Runner::Swipe(std::size_t index, const Step& step) {
    GameController* gc = GameController::instance.Get();
    if (gc == nullptr) return Fail(index, "no game screen to swipe on");
    // Script columns are shifted by countLR to get grid columns: with countLR 1, script column 2
    // is grid column 3. The error below reports the script's own numbers.
    const int gx = step.x + gc->countLR;
    if (!gc->isValidate(gx, step.y))
        return Fail(index, "swipe start (" + std::to_string(step.x) + ", " + std::to_string(step.y) + ") lies outside the grid");
    Block* block = gc->arrayObjects.at(gx, step.y);
    Camera* cam = Camera::main();
    if (block == nullptr || cam == nullptr) return Fail(index, "the board has no block or camera to swipe on");
    // Read once before the press, so the drag path stays the same even if the block moves under
    // the pointer.
    const Vec2 from = cam->WorldToScreenPoint(block->transform().position());
    // One cell in screen pixels: a pitch of 1 unit at scale 0.5 and 100 pixels per unit gives 50.
    const float cell = gc->CellPitch() * (gc->gridObjects ? gc->gridObjects->lossyScale().x : 1.f) * cam->PixelsPerUnit();
    const Vec2 dir{static_cast<float>(step.dx), static_cast<float>(step.dy)};
    d_.world->QueuePointer({PointerPhase::Down, 0, from});
    d_.stepFrame();
    for (int i = 1; i <= kDragFrames; ++i) {
        // Each position is measured from the start, not from the last move. For an 80 pixel cell
        // the moves land at 20, 40, 60 and 80, so the release adds no further travel.
        d_.world->QueuePointer({PointerPhase::Move, 0, from + dir * (cell * static_cast<float>(i) / kDragFrames)});
        d_.stepFrame();
    }
    d_.world->QueuePointer({PointerPhase::Up, 0, from + dir * cell});
    d_.stepFrame();
    return true;
}

bool Runner::Click(std::size_t index, const Step& step) {
    GameObject* go = d_.world->FindObject(step.name);
    if (go == nullptr) return Fail(index, "no active object named " + step.name);
    Vec2 at;
    if (go->transform().IsRect()) {
        Canvas* canvas = Canvas::Of(*go);
        if (canvas == nullptr) return Fail(index, step.name + " is not on a canvas");
        // Pointer events use screen coordinates, so the canvas rectangle is converted before its
        // centre is taken. Objects without a rectangle are hit at their world position instead.
        const Rect r = canvas->CanvasToScreen(go->rectTransform().CanvasRect());
        at = {r.x + r.width / 2, r.y + r.height / 2};
    } else if (Camera* cam = Camera::main()) {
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

// Keys keep their insertion order, and every key is written even when its source is absent: an
// empty board, move 0 or an empty list. That keeps dumps comparable line by line.
nlohmann::ordered_json Runner::Dump(const std::string& label) {
    nlohmann::ordered_json j;
    j["dump"] = label;
    // Rounded to milliseconds: 1.23456 becomes 1.235.
    j["t"] = std::round(d_.world->time() * 1000) / 1000;
    j["scene"] = d_.world->activeScene().name();
    j["level"] = GameController::numberLevel;
    j["board"] = BoardRows();
    GameController* gc = GameController::instance.Get();
    j["currentMove"] = gc != nullptr ? gc->currentMove : 0;
    j["input"] = GameController::isInputAll;
    nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
    if (d_.mixer != nullptr)
        for (auto& s : d_.mixer->TakePlayedEffects()) sounds.push_back(s.rfind("Sounds/", 0) == 0 ? s.substr(7) : s);
    j["sounds"] = sounds;
    j["music"] = SoundsController::controller ? SoundsController::controller->AudibleTrack() : std::string();
    nlohmann::ordered_json log = nlohmann::ordered_json::array();
    if (d_.log != nullptr)
        for (auto& line : d_.log->TakeCaptured()) log.push_back(std::string(LogLevelName(line.level)) + ": " + line.text);
    j["log"] = log;
    return j;
}

// Returns 0 when every step is done and 1 at the first failure. Wait, Back and Dump cannot fail.
int Runner::Run(const Script& script) {
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        bool ok = true;
        switch (step.kind) {
            case Step::Kind::Swipe: ok = Swipe(i, step); break;
            case Step::Kind::Still: ok = WaitStill(i); break;
            case Step::Kind::Wait: Seconds(step.seconds); break;
            case Step::Kind::Click: ok = Click(i, step); break;
            case Step::Kind::Back:
                d_.world->QueueKey({Key::Escape, true});
                d_.world->QueueKey({Key::Escape, false});
                d_.stepFrame();
                break;
            // Flushed at once, so earlier dumps are already out if a later step fails.
            case Step::Kind::Dump: out_ << Dump(step.name).dump() << "\n" << std::flush; break;
        }
        if (!ok) return 1;
    }
    return 0;
}

}  // namespace Quillmoor::Scenario
