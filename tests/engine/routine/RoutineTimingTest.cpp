// When routines, timed calls and tweens run relative to Update, on the 40 fps virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

using namespace Engine;

namespace {

// Entries have the form "ping@3", the event and the world's frame count at that moment, so
// comparing the lines checks order and timing together.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s, World& w) { lines.push_back(s + "@" + std::to_string(w.frameCount())); }
};

class Actor : public Component {
public:
    explicit Actor(Journal& j) : j_(j) {
        // Invoke finds its target by this string, so a method has to be registered under a name
        // before it can be called later.
        DefineMethod("Ping", [this] { j_.Add("ping", world()); });
    }
    // Passes through three kinds of wait in a row, with an entry after each, so the journal shows
    // where in a frame each one resumes.
    Routine Waits(float seconds) {
        j_.Add("begin", world());
        co_await WaitForSeconds{seconds};
        j_.Add("after-seconds", world());
        co_await NextFrame{};
        j_.Add("next-frame", world());
        co_await WaitForEndOfFrame{};
        j_.Add("end-of-frame", world());
    }
    // Has no end of its own: it goes away only when it is stopped, or its owner is deactivated or
    // destroyed.
    Routine Forever() {
        for (;;) {
            co_await NextFrame{};
            j_.Add("tick", world());
        }
    }
    // The coroutine keeps only a reference to the flag, so the caller's variable must outlive the
    // wait.
    Routine UntilFlag(bool& flag) {
        co_await WaitUntil{[&flag] { return flag; }};
        j_.Add("flag", world());
    }
    // Off by default, so that the other tests' journals hold only routine and timed call entries.
    bool logUpdates = false;

protected:
    void Update() override {
        if (logUpdates) j_.Add("update", world());
    }

private:
    Journal& j_;
};

class RoutineTimingTest : public ::testing::Test {
protected:
    // The order of these members matters: the actor is created last because it needs the host's
    // world and is given the journal.
    HeadlessHost host;
    Journal j;
    Actor& actor = GameObject::Create("actor").AddComponent<Actor>(j);
};

TEST_F(RoutineTimingTest, SecondsNextFrameAndEndOfFrameResumeAtTheirPlaceInTheFrame) {
    host.StepFrame();  // frame 1, t = 0
    actor.StartCoroutine(actor.Waits(0.2f));
    // Switched on after frame 1 has run, which is why the first update entry is from frame 2.
    actor.logUpdates = true;
    host.StepFrames(10);
    // Frame 1 began the routine; 0.2 s at 0.025 s a frame is 8 frames later, after that frame's update.
    std::vector<std::string> expected = {"begin@1"};
    for (int f = 2; f <= 9; ++f) expected.push_back("update@" + std::to_string(f));
    expected.push_back("after-seconds@9");
    expected.push_back("update@10");
    // The wait for the next frame resumes after that frame's update, and the end-of-frame wait
    // begun there finishes within the same frame.
    expected.push_back("next-frame@10");
    expected.push_back("end-of-frame@10");
    expected.push_back("update@11");
    EXPECT_EQ(j.lines, expected);
}

TEST_F(RoutineTimingTest, DestroyingTheOwnerEndsItsRoutinesAndDropsItsTimedCalls) {
    actor.StartCoroutine(actor.Forever());
    // Due at 0.1 s, which is frame 5, so the call is still pending when the actor is destroyed
    // after frame 2.
    actor.Invoke("Ping", 0.1f);
    host.StepFrames(2);
    EXPECT_EQ(host.world().routines().CountOf(actor), 1u);
    // The plain actor reference must not be used once the destruction has gone through. This Ref
    // can still be asked, and turns false.
    Ref<Actor> ref(&actor);
    host.world().Destroy(&actor.gameObject());
    host.StepFrame();
    j.lines.clear();
    host.StepSeconds(0.5);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(j.lines.empty());
    EXPECT_EQ(host.world().routines().Count(), 0u);
    EXPECT_EQ(host.world().invokes().Count(), 0u);
}

TEST_F(RoutineTimingTest, DeactivationStopsRoutinesButNotTimedCalls) {
    actor.StartCoroutine(actor.Forever());
    actor.Invoke("Ping", 0.05f);
    actor.gameObject().SetActive(false);
    j.lines.clear();
    host.StepSeconds(0.2);
    // The first frame is at time 0, so 0.05 s falls on frame 3. The call arrives although its
    // object is inactive.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"ping@3"}));
    EXPECT_EQ(host.world().routines().CountOf(actor), 0u);
}

TEST_F(RoutineTimingTest, StopAllCoroutinesFromOutsideAndConditionWaits) {
    bool flag = false;
    actor.StartCoroutine(actor.UntilFlag(flag));
    actor.StartCoroutine(actor.Forever());
    host.StepFrames(3);
    flag = true;
    host.StepFrame();
    // Searches the journal because the endless routine's ticks are mixed in. The flag was set
    // after frame 3, so the condition is first met in frame 4.
    EXPECT_NE(std::find(j.lines.begin(), j.lines.end(), "flag@4"), j.lines.end());
    actor.StopAllCoroutines();
    j.lines.clear();
    host.StepFrames(3);
    EXPECT_TRUE(j.lines.empty());
}

TEST_F(RoutineTimingTest, TimedCallsRunInDueOrderAndCanBeCancelledByName) {
    actor.Invoke("Ping", 0.1f);
    // Asked for second but due first: frame 3, against frame 5 for the other. Stepping 0.06 s
    // reaches only the earlier one, leaving the other to be cancelled.
    actor.Invoke("Ping", 0.05f);
    EXPECT_TRUE(actor.IsInvoking("Ping"));
    host.StepSeconds(0.06);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"ping@3"}));
    actor.CancelInvoke("Ping");
    host.StepSeconds(0.2);
    EXPECT_EQ(j.lines.size(), 1u);
    EXPECT_FALSE(actor.IsInvoking("Ping"));
}

TEST_F(RoutineTimingTest, UnknownMethodLogsAnError) {
    actor.Invoke("Nope", 0);
    host.StepFrames(2);
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Error), 1);
}

TEST_F(RoutineTimingTest, TweenStartsNextFrameAndCompletesExactlyOnTime) {
    host.StepFrame();
    long long doneFrame = 0;
    // Started during frame 1, it moves first in frame 2. At 0.025 s a frame, 0.1 s is four steps
    // of 0.25, so it ends on exactly 1 in frame 5, and the fifth sample shows that it stays there.
    Tweens::LocalMove(actor.transform(), {1, 0, 0}, 0.1f)->SetEase(Ease::Linear).OnComplete([&] {
        doneFrame = host.world().frameCount();
    });
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        host.StepFrame();
        xs.push_back(actor.transform().localPosition.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.f, 1.f}));
    EXPECT_EQ(doneFrame, 5);
}

TEST_F(RoutineTimingTest, TweenOfADestroyedObjectDiesQuietly) {
    bool completed = false;
    Tweens::Scale(actor.transform(), 2.f, 0.1f)->OnComplete([&] { completed = true; });
    // Destroyed before the tween has taken a step. The tween must be dropped without reporting
    // completion, even though its 0.1 s passes.
    host.world().Destroy(&actor.gameObject());
    host.StepSeconds(0.3);
    EXPECT_FALSE(completed);
    EXPECT_EQ(host.world().tweens().ActiveCount(), 0u);
}

}  // namespace
