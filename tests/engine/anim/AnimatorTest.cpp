// The animator's frame: trigger and exit transitions, events once per pass, what a trigger in
// the frame of a clip end does, and that a disabled or cleared animator sends nothing.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace Engine;

// Steps are powers of two so that clip times add up exactly.
constexpr Micros kStep = 62500;  // 1/16 s

constexpr const char* kController = R"({
  "triggers": ["go", "stop"],
  "bools": {"calm": false},
  "default": "Idle",
  "states": {
    "Idle": {"clip": "Breath", "loop": true},
    "Nap": {"clip": "Breath", "loop": true},
    "Go": {"clip": "Go"},
    "Hold": {"clip": "Hold"},
    "End": {"clip": "End", "ignoreAnyState": true}
  },
  "transitions": [
    {"from": "any", "to": "Go", "trigger": "go"},
    {"from": "any", "to": "Nap", "when": {"calm": true}},
    {"from": "Go", "to": "Idle", "exitTime": true},
    {"from": "Idle", "to": "Hold", "trigger": "stop"}
  ],
  "clips": {
    "Breath": {"length": 1, "scale": [[0, 1, 1], [0.5, 2, 2], [1, 1, 1]], "events": [[0, "Begin"], [1, "Loop"]]},
    "Go": {"length": 0.25, "alpha": [[0, 1], [0.25, 0]], "frames": [[0, "A"], [0.125, "B"]],
           "events": [[0.125, "Mid"], [0.25, "GoEnd"]]},
    "Hold": {"length": 0.5, "position": [[0, 0, 0], [0.5, 2, 4]], "events": [[0.5, "HoldEnd"]]},
    "End": {"length": 0.25, "events": [[0.25, "EndEnd"], [0.25, "After"]]}
  }
})";

// Records the animation events it receives, with the frame they came in.
class Receiver : public Component {
public:
    Receiver() {
        for (const char* m : {"Begin", "Loop", "Mid", "GoEnd", "HoldEnd", "EndEnd", "After"})
            DefineMethod(m, [this, m] {
                calls.push_back(m);
                if (onCall) onCall(m);
            });
    }
    int Count(const std::string& m) const { return static_cast<int>(std::count(calls.begin(), calls.end(), m)); }
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
};

// Sets a trigger on another object's animator in a chosen frame, from its own Update.
class TriggerSetter : public Component {
public:
    Animator* target = nullptr;
    long long frame = -1;
    std::string trigger;

protected:
    void Update() override {
        if (world().frameCount() == frame) target->SetTrigger(trigger);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        std::string error;
        controller = ParseAnimatorController(kController, "Animators/Test", &error);
        EXPECT_NE(controller, nullptr) << error;
    }
    // The animated object; a setter made first updates before it, one made after updates after.
    void Build() {
        GameObject& go = GameObject::Create("Animated");
        sprite = &go.AddComponent<SpriteRenderer>();
        sprite->sprite = {"Base", {2, 3}};
        receiver = &go.AddComponent<Receiver>();
        animator = &go.AddComponent<Animator>();
        animator->SetController(controller);
    }
    // Built, one frame without time stepped (Idle's first pass begins), its events forgotten.
    void Begin() {
        Build();
        Step();
        receiver->calls.clear();
    }
    void Step(int frames = 1, Micros step = kStep) {
        for (int i = 0; i < frames; ++i) host.world().Step(step);
    }

    HeadlessHost host;
    std::shared_ptr<const AnimatorController> controller;
    SpriteRenderer* sprite = nullptr;
    Receiver* receiver = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, SetControllerEntersTheDefaultStateAndShowsItsFirstPose) {
    Build();
    EXPECT_TRUE(animator->hasController());
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->Play("Hold");
    host.world().Step(0);
    animator->transform().localScale = {5, 5, 5};
    animator->SetController(controller);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(animator->transform().localScale, Vec3::One());
    EXPECT_TRUE(receiver->calls.empty()) << "events come from Update only";
}

TEST_F(AnimatorTest, WritesTracksIntoTransformAndSprite) {
    Begin();
    animator->Play("Go");
    Step(1);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.75f);
    EXPECT_EQ(sprite->sprite.resource, "A");
    Step(1);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    EXPECT_EQ(sprite->sprite.resource, "B");
    EXPECT_EQ(sprite->sprite.size, (Vec2{2, 3})) << "a frame changes the picture, not its size";
    Step(2);  // through the end into Idle
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(sprite->color.a, 0) << "Idle has no alpha track and leaves it alone";
    Step(4);
    animator->Play("Hold");
    Step(4);
    EXPECT_EQ(animator->transform().localPosition, (Vec3{1, 2, 0}));
    EXPECT_EQ(animator->transform().localScale, (Vec3{1.5f, 1.5f, 1}))
        << "Hold has no scale track; Breath's last pose stays";
}

TEST_F(AnimatorTest, EventsFireOncePerPassAtAnyFrameStep) {
    struct Case {
        Micros step;
        int frames;  // after the first frame; covers 3 s
    };
    for (const Case& k : {Case{kStep, 48}, Case{125000, 24}, Case{750000, 4}, Case{3000000, 1}}) {
        SCOPED_TRACE(k.step);
        HeadlessHost local;
        GameObject& go = GameObject::Create("Looping");
        auto& rec = go.AddComponent<Receiver>();
        auto& anim = go.AddComponent<Animator>();
        anim.SetController(controller);
        local.world().Step(0);
        for (int i = 0; i < k.frames; ++i) local.world().Step(k.step);
        // Passes begin at 0, 1, 2 and 3 s and end at 1, 2 and 3 s.
        EXPECT_EQ(rec.Count("Begin"), 4);
        EXPECT_EQ(rec.Count("Loop"), 3);
        EXPECT_FLOAT_EQ(anim.stateTime(), 0);
    }
}

TEST_F(AnimatorTest, AStepPastTheEndSendsEachEventOnceAndRunsOnInTheNextState) {
    Begin();
    animator->Play("Go");
    Step(1, 500000);  // 0.25 s of Go, then 0.25 s of Idle
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Mid", "GoEnd", "Begin"}));
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.25f);
    EXPECT_FLOAT_EQ(animator->transform().localScale.x, 1.5f);
}

TEST_F(AnimatorTest, TriggersStayPendingUntilTakenOrReset) {
    Begin();
    animator->Play("Go");
    animator->SetTrigger("stop");  // nothing leaves Go on "stop"
    Step(4);
    EXPECT_EQ(animator->currentState(), "Idle") << "Go ended and its exit was taken";
    EXPECT_TRUE(animator->IsTriggerSet("stop"));
    Step(1);
    EXPECT_EQ(animator->currentState(), "Hold");
    EXPECT_FALSE(animator->IsTriggerSet("stop")) << "taking the transition consumes the trigger";

    animator->SetTrigger("go");
    animator->ResetTrigger("go");
    Step(1);
    EXPECT_EQ(animator->currentState(), "Hold");

    animator->SetTrigger("nonsense");
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Warning), 1);
    EXPECT_FALSE(animator->IsTriggerSet("nonsense"));
}

TEST_F(AnimatorTest, AnyStateTriggerRestartsItsTargetAndBoolsNeverDo) {
    Begin();
    animator->Play("Go");
    Step(1);
    animator->SetTrigger("go");
    Step(1);
    EXPECT_EQ(animator->currentState(), "Go");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0625f) << "restarted, then one step";

    animator->SetBool("calm", true);
    Step(1);
    EXPECT_EQ(animator->currentState(), "Nap");
    Step(8);
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.5625f) << "the condition still holds but Nap is not restarted";
    EXPECT_EQ(receiver->Count("Begin"), 1);
}

// A trigger in the frame in which a clip ends: set before the animator's Update it wins and the
// end is never reached; set after it, the end and its exit come first.
TEST_F(AnimatorTest, TriggerInTheFrameOfAClipEnd) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "set before the animator updates" : "set after the animator updated");
        HeadlessHost local;
        TriggerSetter* setter = nullptr;
        if (before) setter = &GameObject::Create("Setter").AddComponent<TriggerSetter>();
        GameObject& go = GameObject::Create("Animated");
        auto& rec = go.AddComponent<Receiver>();
        auto& anim = go.AddComponent<Animator>();
        if (!before) setter = &GameObject::Create("Setter").AddComponent<TriggerSetter>();
        anim.SetController(controller);
        setter->target = &anim;
        setter->trigger = "go";
        local.world().Step(0);  // frame 1
        anim.Play("Go");
        setter->frame = 5;  // frames 2 to 5 bring Go to its end at 0.25 s
        for (int i = 0; i < 4; ++i) local.world().Step(kStep);
        if (before) {
            EXPECT_EQ(anim.currentState(), "Go");
            EXPECT_FLOAT_EQ(anim.stateTime(), 0.0625f);
            EXPECT_EQ(rec.Count("GoEnd"), 0);
        } else {
            EXPECT_EQ(anim.currentState(), "Idle");
            EXPECT_EQ(rec.Count("GoEnd"), 1);
            EXPECT_TRUE(anim.IsTriggerSet("go"));
            local.world().Step(kStep);
            EXPECT_EQ(anim.currentState(), "Go");
        }
    }
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozenAndKeepsItsTriggers) {
    Begin();
    animator->Play("Go");
    Step(1);
    const auto callsBefore = receiver->calls;
    animator->SetEnabled(false);
    animator->SetTrigger("stop");
    animator->transform().localScale = {3, 3, 3};  // as a bounce tween would
    Step(16);
    EXPECT_EQ(receiver->calls, callsBefore);
    EXPECT_EQ(animator->currentState(), "Go");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0625f);
    EXPECT_EQ(animator->transform().localScale, (Vec3{3, 3, 3}));

    // An inactive object freezes it the same way.
    animator->SetEnabled(true);
    animator->gameObject().SetActive(false);
    Step(16);
    EXPECT_EQ(receiver->calls, callsBefore);

    animator->gameObject().SetActive(true);
    Step(4);  // Go ends in the third frame; the pending trigger is seen in the next
    EXPECT_EQ(receiver->Count("GoEnd"), 1);
    EXPECT_EQ(animator->currentState(), "Hold") << "the trigger set while frozen is still pending";
}

TEST_F(AnimatorTest, ClearControllerStopsEverything) {
    Begin();
    animator->Play("Hold");
    Step(2);
    const Vec3 kept = animator->transform().localPosition;
    animator->ClearController();
    EXPECT_FALSE(animator->hasController());
    EXPECT_EQ(animator->currentState(), "");
    animator->SetTrigger("go");  // quietly nothing, as for an empty cell
    Step(16);
    EXPECT_EQ(receiver->Count("HoldEnd"), 0);
    EXPECT_EQ(animator->transform().localPosition, kept);

    animator->Play("Go");
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Error), 1);
}

TEST_F(AnimatorTest, AnEventThatClearsTheControllerEndsTheFrame) {
    Begin();
    animator->Play("End");
    Step(4);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"EndEnd", "After"})) << "events at one time go in file order";
    receiver->calls.clear();
    receiver->onCall = [&](const std::string& m) {
        if (m == "EndEnd") animator->ClearController();
    };
    animator->Play("End");
    animator->SetTrigger("go");  // End ignores transitions from any state
    Step(8, 62500);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"EndEnd"}))
        << "the event after it at the same time is dropped";
    EXPECT_FALSE(animator->hasController());
}

TEST_F(AnimatorTest, PlayOfAnUnknownStateKeepsTheCurrentOne) {
    Build();
    animator->Play("Hold");
    animator->Play("Nowhere");
    EXPECT_EQ(animator->currentState(), "Hold");
    ASSERT_EQ(host.log().CountAtLeast(LogLevel::Error), 1);
    EXPECT_NE(host.log().Captured().back().text.find("Nowhere"), std::string::npos);
}

}  // namespace

namespace {

// Held loops (reduced motion): a looping state shows its first pose and stays; a state that
// does not loop plays as ever and comes back to the held pose; letting go plays the loop again.
TEST_F(AnimatorTest, AHeldLoopStandsAtItsFirstPoseWhileOtherStatesPlay) {
    Begin();
    Step(4);  // a quarter into the breath
    ASSERT_NE(animator->transform().localScale, Vec3::One());
    animator->holdLoops = true;
    Step(1);
    EXPECT_EQ(animator->transform().localScale, Vec3::One()) << "back to the first pose at once";
    Step(20);
    EXPECT_EQ(animator->transform().localScale, Vec3::One());
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
    EXPECT_TRUE(receiver->calls.empty()) << "a held loop sends nothing";
    animator->SetTrigger("go");
    Step(1);
    EXPECT_EQ(animator->currentState(), "Go");
    EXPECT_FLOAT_EQ(sprite->color.a, 0.75f);
    Step(4);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Mid", "GoEnd"}));
    EXPECT_EQ(animator->transform().localScale, Vec3::One());
    animator->holdLoops = false;
    Step(4);
    EXPECT_NE(animator->transform().localScale, Vec3::One()) << "let go, it breathes again";
}

}  // namespace
