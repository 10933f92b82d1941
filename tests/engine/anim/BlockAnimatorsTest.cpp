// Every controller in assets/Animators, walked: the states any trigger sequence can reach, and
// for each that every clip ends and the block's required end events come. Run on the real
// animator, so the walk follows the same rules as the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace Engine;

const char* const kElements[] = {"Cloud", "Crystal", "Earth", "Fire", "Gold", "Water", "Rock"};
const char* const kBlockTriggers[] = {"idle", "rebel", "fall", "action", "delete"};
// Longest a clip the rules start may take to reach its end event.
constexpr double kMaxClipSeconds = 2.0;

std::filesystem::path SourceAssets() { return std::filesystem::path(QM_SOURCE_DIR) / "assets"; }

std::vector<std::string> ControllerNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SourceAssets() / "Animators"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Stands in for the block: records the end events it is sent, with the time.
class EventLog : public Component {
public:
    EventLog() {
        for (const char* m : {"AfterDeleteAnimation", "CallbackRebel", "CallbackAction"})
            DefineMethod(m, [this, m] { calls.emplace_back(m, world().time()); });
    }
    int Count(std::string_view m) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == m; }));
    }
    std::vector<std::pair<std::string, double>> calls;
};

// One animated object at the game's frame rate, on the source assets.
class Rig {
public:
    explicit Rig(const std::shared_ptr<const AnimatorController>& c)
        : host_(HeadlessHost::Options{.assetsRoot = SourceAssets()}), go_(GameObject::Create("Block")) {
        go_.AddComponent<SpriteRenderer>().sprite = {"Sprites/Elements/Fire", {1, 1}};
        log = &go_.AddComponent<EventLog>();
        animator = &go_.AddComponent<Animator>();
        animator->SetController(c);
        host_.StepFrame();
    }
    void Enter(const std::string& state) {
        animator->Play(state);
        log->calls.clear();
    }
    void Frame() { host_.StepFrame(); }
    double time() const { return host_.time(); }
    bool Loops() const {
        const auto& c = *animator->controller();
        return c.states[static_cast<std::size_t>(c.FindState(animator->currentState()))].loop;
    }
    // Frames with no trigger until a looping state is reached or the time runs out; true when
    // a loop was reached.
    bool RunToLoop(double seconds) {
        const double until = time() + seconds;
        while (time() < until) {
            if (!animator->hasController()) return false;
            if (Loops()) return true;
            Frame();
        }
        return Loops();
    }

    Animator* animator = nullptr;
    EventLog* log = nullptr;

private:
    HeadlessHost host_;
    GameObject& go_;
};

TEST(BlockAnimatorsTest, EveryControllerLoadsWithoutError) {
    HeadlessHost host(HeadlessHost::Options{.assetsRoot = SourceAssets()});
    ClearAnimatorControllerCache();
    const auto names = ControllerNames();
    for (const char* e : kElements)
        EXPECT_NE(std::find(names.begin(), names.end(), std::string("Block_") + e), names.end()) << e;
    for (const std::string& name : names) EXPECT_NE(LoadAnimatorController(name), nullptr) << name;
    for (const LogLine& l : host.log().Captured()) ADD_FAILURE() << l.text;
}

TEST(BlockAnimatorsTest, FramesNameExistingPictures) {
    HeadlessHost host(HeadlessHost::Options{.assetsRoot = SourceAssets()});
    for (const std::string& name : ControllerNames()) {
        auto c = LoadAnimatorController(name);
        ASSERT_NE(c, nullptr) << name;
        for (const AnimationClip& clip : c->clips)
            for (const FrameKey& f : clip.frames)
                EXPECT_TRUE(std::filesystem::exists(SourceAssets() / (f.sprite + ".svg")))
                    << name << " " << clip.name << " " << f.sprite;
    }
}

// The walk: states reachable from the default one by any trigger, or by a clip's end.
std::set<std::string> ReachableStates(const std::shared_ptr<const AnimatorController>& c) {
    std::set<std::string> seen{c->states[static_cast<std::size_t>(c->defaultState)].name};
    std::vector<std::string> open(seen.begin(), seen.end());
    while (!open.empty()) {
        const std::string s = open.back();
        open.pop_back();
        std::vector<std::string> next;
        for (const std::string& trigger : c->triggers) {
            Rig rig(c);
            rig.Enter(s);
            rig.animator->SetTrigger(trigger);
            rig.Frame();
            next.push_back(rig.animator->currentState());
        }
        Rig rig(c);
        rig.Enter(s);
        for (double until = rig.time() + kMaxClipSeconds; rig.time() < until && rig.animator->currentState() == s;)
            rig.Frame();
        next.push_back(rig.animator->currentState());
        for (const std::string& n : next)
            if (!n.empty() && seen.insert(n).second) open.push_back(n);
    }
    return seen;
}

class ControllerWalk : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        HeadlessHost host(HeadlessHost::Options{.assetsRoot = SourceAssets()});
        controller = LoadAnimatorController(GetParam());
        ASSERT_NE(controller, nullptr);
    }
    bool IsBlock() const { return GetParam().rfind("Block_", 0) == 0; }
    std::shared_ptr<const AnimatorController> controller;
};

TEST_P(ControllerWalk, EveryReachableClipEndsInALoopOrTheVanish) {
    for (const std::string& s : ReachableStates(controller)) {
        SCOPED_TRACE(s);
        Rig rig(controller);
        rig.Enter(s);
        if (rig.RunToLoop(kMaxClipSeconds)) continue;
        // The one way not to come back to a loop: the vanish, whose end event takes the
        // controller away.
        EXPECT_EQ(s, "Delete") << "stuck in a state that neither loops nor ends";
        EXPECT_EQ(rig.log->Count("AfterDeleteAnimation"), 1);
    }
}

TEST_P(ControllerWalk, BlockContract) {
    if (!IsBlock()) GTEST_SKIP() << "not a block controller";
    for (const char* t : kBlockTriggers) EXPECT_GE(controller->FindTrigger(t), 0) << t;
    ASSERT_GE(controller->FindState("Delete"), 0);
    EXPECT_TRUE(controller->states[static_cast<std::size_t>(controller->defaultState)].loop);
    EXPECT_TRUE(controller->ClipOf(controller->FindState("Idle")).frames.size() >= 2) << "idle blinks";
}

// Entering "Delete", directly or by its trigger from any state, always ends with exactly one
// AfterDeleteAnimation within the vanish's time, whatever triggers are set meanwhile.
TEST_P(ControllerWalk, DeleteAlwaysEndsWithAfterDeleteAnimation) {
    if (!IsBlock()) GTEST_SKIP() << "not a block controller";
    const auto states = ReachableStates(controller);
    std::vector<std::pair<std::string, bool>> entries{{"Delete", false}};
    for (const std::string& s : states)
        if (s != "Delete") entries.emplace_back(s, true);
    for (const auto& [from, byTrigger] : entries)
        for (const char* meanwhile : kBlockTriggers) {
            SCOPED_TRACE(from + (byTrigger ? " by the trigger" : " by Play") + ", meanwhile " + meanwhile);
            Rig rig(controller);
            rig.Enter(from);
            if (byTrigger)
                rig.animator->SetTrigger("delete");
            else
                rig.animator->Play("Delete");
            const double start = rig.time();
            while (rig.log->Count("AfterDeleteAnimation") == 0 && rig.time() - start < 1.0) {
                rig.animator->SetTrigger(meanwhile);
                rig.Frame();
            }
            ASSERT_EQ(rig.log->Count("AfterDeleteAnimation"), 1);
            EXPECT_LE(rig.time() - start, 0.5) << "a vanish of about 0.3 s";
            EXPECT_EQ(rig.animator->currentState(), "Delete");
            for (int i = 0; i < 40; ++i) rig.Frame();
            EXPECT_EQ(rig.log->Count("AfterDeleteAnimation"), 1) << "once";
        }
}

// "rebel" and "action" from every state but the vanish play a clip that ends with its callback,
// once, and then the block is back in a loop.
TEST_P(ControllerWalk, RebelAndActionEndWithTheirCallbacks) {
    if (!IsBlock()) GTEST_SKIP() << "not a block controller";
    const std::pair<const char*, const char*> pairs[] = {{"rebel", "CallbackRebel"}, {"action", "CallbackAction"}};
    for (const std::string& s : ReachableStates(controller)) {
        if (s == "Delete") continue;
        for (const auto& [trigger, callback] : pairs) {
            SCOPED_TRACE(s + " + " + trigger);
            Rig rig(controller);
            rig.Enter(s);
            rig.animator->SetTrigger(trigger);
            rig.Frame();
            EXPECT_FALSE(rig.Loops()) << "the reaction is a clip of its own";
            EXPECT_TRUE(rig.RunToLoop(kMaxClipSeconds));
            EXPECT_EQ(rig.log->Count(callback), 1);
            EXPECT_EQ(rig.log->calls.size(), 1u) << "no other end event";
        }
    }
}

// The block's own use, at random: triggers set (after resetting all five) at random frames,
// now and then a vanish. No one-shot state is held at its end, and every vanish ends once.
TEST_P(ControllerWalk, RandomBlockLifeNeverHangs) {
    if (!IsBlock()) GTEST_SKIP() << "not a block controller";
    std::mt19937 rng(7);
    const int frames = std::max(200, static_cast<int>(10000 * QM_TEST_SCALE));
    Rig rig(controller);
    double vanishStart = -1;
    for (int f = 0; f < frames; ++f) {
        const int roll = static_cast<int>(rng() % 100);
        if (roll < 12) {  // during a vanish too, as a bounce that ends late would
            for (const char* t : kBlockTriggers) rig.animator->ResetTrigger(t);
            rig.animator->SetTrigger(kBlockTriggers[rng() % 5]);
        } else if (vanishStart < 0 && roll == 99) {
            rig.animator->Play("Delete");
            vanishStart = rig.time();
            rig.log->calls.clear();
        }
        rig.Frame();
        // A one-shot state that reached its end has left it: none is ever held there.
        const std::string state = rig.animator->currentState();
        if (!rig.Loops() && state != "Delete") {
            ASSERT_LT(rig.animator->stateTime(), controller->ClipOf(controller->FindState(state)).length)
                << state << " at frame " << f;
        }
        if (vanishStart >= 0 && rig.log->Count("AfterDeleteAnimation") > 0) {
            ASSERT_EQ(rig.log->Count("AfterDeleteAnimation"), 1);
            ASSERT_LE(rig.time() - vanishStart, 0.35);
            vanishStart = -1;
            rig.animator->SetController(controller);  // the next board build
        }
        if (vanishStart >= 0) {
            ASSERT_LE(rig.time() - vanishStart, 0.35) << "the vanish did not end";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, ControllerWalk, ::testing::ValuesIn(ControllerNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// The vanish in a running game: the end event's method is called within a second.
TEST(BlockAnimatorsTest, HeadlessVanishCallsAfterDeleteAnimation) {
    HeadlessHost host;
    ClearAnimatorControllerCache();
    GameObject& go = GameObject::Create("Block");
    auto& sr = go.AddComponent<SpriteRenderer>();
    sr.sprite = {"Sprites/Elements/Fire", {1, 1}};
    auto& log = go.AddComponent<EventLog>();
    auto& animator = go.AddComponent<Animator>();
    animator.SetController(LoadAnimatorController("Block_Fire"));
    ASSERT_TRUE(animator.hasController());
    host.StepSeconds(0.5);
    animator.Play("Delete");
    const double start = host.time();
    ASSERT_TRUE(host.StepUntil([&] { return log.Count("AfterDeleteAnimation") > 0; }, 1.0));
    EXPECT_NEAR(host.time() - start, 0.3, 0.026);
    EXPECT_FLOAT_EQ(sr.color.a, 0) << "gone by then";
    EXPECT_EQ(go.transform().localScale.x, 0);
}

}  // namespace
