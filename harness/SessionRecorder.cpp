#include "harness/SessionRecorder.h"

#include <fstream>
#include <map>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/board/Block.h"
#include "game/play/GameController.h"

using namespace Engine;

namespace Quillmoor::Scenario {

// Lives as long as the world's hooks may call it; the recorder going away only switches it off.
struct SessionRecorder::State {
    World* world = nullptr;
    Script script;
    std::filesystem::path path;
    double frameSeconds = 0.025;
    long long attachFrame = 0;
    // Frames the replay has stepped before the next step: the runner's setup steps two.
    long long cursor = 2;
    bool on = true;
    std::set<long long> hookedBlocks;
    std::set<long long> hookedButtons;
    // The cell under the pointer when it went down on a block, before any move could change it.
    std::map<const Block*, std::pair<int, int>> pressCells;

    long long RelativeFrame() const { return world->frameCount() - attachFrame; }

    // Puts a step so that its last frame is the current one; it spans `frames` frames.
    void Place(Step step, int frames) {
        const long long first = RelativeFrame() - frames + 1;
        const long long wait = first - 1 - cursor;
        if (wait > 0) {
            Step w;
            w.kind = Step::Kind::Wait;
            w.seconds = static_cast<double>(wait) * frameSeconds;
            script.steps.push_back(w);
        }
        script.steps.push_back(std::move(step));
        cursor = std::max(cursor, first - 1) + frames;
    }

    void OnGesture(Block* block, int dx, int dy) {
        if (!on || block == nullptr) return;
        const GameController* gc = GameController::instance.Get();
        const int countLR = gc != nullptr ? gc->countLR : 1;
        auto it = pressCells.find(block);
        const auto [gx, gy] = it != pressCells.end() ? it->second : std::pair{block->x, block->y};
        Step s;
        s.kind = Step::Kind::Swipe;
        // A release without a drag is recorded as such: it still runs the settle loop.
        s.move = {gx - countLR, gy, Quillmoor::Model::DirectionOf(dx, dy)};
        // Press, four drags and the release: the release is the frame of the gesture.
        Place(s, 6);
    }

    void OnClick(const std::string& name) {
        if (!on) return;
        Step s;
        s.kind = Step::Kind::Click;
        s.name = name;
        Place(s, 2);
    }

    void OnFrame(const std::shared_ptr<State>& self) {
        if (!on) return;
        std::weak_ptr<State> weak = self;
        for (Block* b : world->FindObjectsOfType<Block>(true)) {
            if (!hookedBlocks.insert(b->GetInstanceID()).second) continue;
            b->OnStartCalc.Add(this, [weak](Block* block, int dx, int dy) {
                if (auto st = weak.lock()) st->OnGesture(block, dx, dy);
            });
        }
        for (Button* button : world->FindObjectsOfType<Button>(true)) {
            if (!hookedButtons.insert(button->GetInstanceID()).second) continue;
            const std::string name = button->gameObject().name();
            button->onClick.AddListener([weak, name] {
                if (auto st = weak.lock()) st->OnClick(name);
            });
        }
        if (world->mouseButtonDown())
            if (GameObject* hit = world->PickAt(world->mousePosition()))
                if (Block* b = hit->GetComponent<Block>()) pressCells[b] = {b->x, b->y};
        if (world->keyDown(Key::U) || world->keyDown(Key::Backspace) ||
            (world->keyDown(Key::Z) &&
             (world->keyHeld(Key::Control) || world->keyDown(Key::Control) || world->keyUp(Key::Control)))) {
            Step s;
            s.kind = Step::Kind::Undo;
            Place(s, 1);
        }
        if (world->keyDown(Key::Escape)) {
            Step s;
            s.kind = Step::Kind::Back;
            Place(s, 1);
        }
    }
};

Script SessionRecorder::StartOf(std::uint64_t seed, PreferenceStore& prefs, std::optional<int> level,
                                const std::string& scene) {
    Script s;
    s.seed = seed;
    s.prefs = prefs.All();
    if (level)
        s.startLevel = *level;
    else
        s.startScene = scene;
    return s;
}

std::unique_ptr<SessionRecorder> SessionRecorder::Attach(World& world, const Script& start, std::filesystem::path path,
                                                         double frameSeconds) {
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder());
    auto state = std::make_shared<State>();
    state->world = &world;
    state->script = start;
    state->script.steps.clear();
    state->script.levels.clear();
    if (!state->script.nowTicks) state->script.nowTicks = LocalClock::NowTicks();
    state->path = std::move(path);
    state->frameSeconds = frameSeconds;
    state->attachFrame = world.frameCount();
    std::weak_ptr<State> weak = state;
    // Hooks run before the frame's components, so a block is hooked before a new board's
    // controller adds its own handler, and a press is seen before a move can change its cell.
    world.beforeUpdate.push_back([weak] {
        if (auto st = weak.lock()) st->OnFrame(st);
    });
    recorder->state_ = std::move(state);
    return recorder;
}

SessionRecorder::~SessionRecorder() {
    if (state_) state_->on = false;
}

const Script& SessionRecorder::script() const { return state_->script; }

bool SessionRecorder::Finish() {
    if (finished_) return true;
    finished_ = true;
    State& st = *state_;
    st.on = false;
    const long long wait = st.RelativeFrame() - st.cursor;
    if (wait > 0) {
        Step w;
        w.kind = Step::Kind::Wait;
        w.seconds = static_cast<double>(wait) * st.frameSeconds;
        st.script.steps.push_back(w);
    }
    Step end;
    end.kind = Step::Kind::Dump;
    end.name = "end";
    st.script.steps.push_back(end);
    std::ofstream out(st.path, std::ios::binary | std::ios::trunc);
    out << ToJson(st.script).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    out.close();
    if (!out) {
        Log::Error("record: cannot write " + st.path.string());
        return false;
    }
    Log::Info("record: session written to " + st.path.string());
    return true;
}

}  // namespace Quillmoor::Scenario
