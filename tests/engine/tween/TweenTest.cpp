// Tween timing, delay, loops, sequences and kill, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"

using namespace Engine;

namespace {

// Tweens are started on one object, the headless host steps frames by hand, and the tests read
// back the position, scale or state after an exact number of them. The expected values work out at
// 0.025 s a frame, so a 0.05 s tween takes two frames and a 0.1 s one takes four. Only the easing
// test needs no frames, since it evaluates the curves directly.
class TweenTest : public ::testing::Test {
protected:
    // Declared first so that the host exists before the object is created and outlives the
    // references below.
    HeadlessHost host;
    GameObject& go = GameObject::Create("t");
    Transform& t = go.transform();
    void Frames(int n) { host.StepFrames(n); }
};

TEST_F(TweenTest, EasingCurvesHitTheirEnds) {
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1), 1) << e;
    }
    // 1 - 0.5^3 = 0.875, and in the first half of InOutQuad 2 * 0.25^2 = 0.125.
    EXPECT_NEAR(Evaluate(Ease::OutCubic, 0.5f), 0.875f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6);
}

TEST_F(TweenTest, DelayHoldsTheStartValueCapturedWhenItBegins) {
    host.StepFrame();
    auto tw = Tweens::LocalMoveY(t, 1, 0.05f);
    // The delay takes two frames and the move two more: 0.5 is captured when the second frame ends
    // the delay, so the third lands halfway from there to 1, at 0.75.
    tw->SetDelay(0.05f).SetEase(Ease::Linear);
    Frames(1);
    t.localPosition.y = 0.5f;  // moved before the delay ends: the tween starts from here
    Frames(1);
    EXPECT_FLOAT_EQ(t.localPosition.y, 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(t.localPosition.y, 0.75f);
    Frames(1);
    EXPECT_FLOAT_EQ(t.localPosition.y, 1.f);
    EXPECT_TRUE(tw->IsComplete());
}

TEST_F(TweenTest, YoyoLoopsReturnAndRestartLoopsJumpBack) {
    host.StepFrame();
    // The loop count is of passes, not round trips: two passes of two frames go out to 1 and back
    // to 0.
    Tweens::LocalMoveX(t, 1, 0.05f)->SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        xs.push_back(t.localPosition.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0.5f, 1.f, 0.5f, 0.f}));
}

TEST_F(TweenTest, EndlessSequenceCyclesAndKillStopsIt) {
    host.StepFrame();
    auto seq = Tweens::NewSequence();
    seq->Append(Tweens::Scale(t, Vec3{2, 2, 1}, 0.1f)->SetEase(Ease::Linear).shared_from_this());
    seq->Append(Tweens::Scale(t, Vec3{1, 1, 1}, 0.1f)->SetEase(Ease::Linear).shared_from_this());
    seq->SetLoops(-1);
    Frames(4);
    EXPECT_FLOAT_EQ(t.localScale.x, 2.f);
    Frames(4);
    EXPECT_FLOAT_EQ(t.localScale.x, 1.f);
    Frames(2);
    EXPECT_FLOAT_EQ(t.localScale.x, 1.5f) << "second cycle runs from the start again";
    seq->Kill();
    Frames(4);
    EXPECT_FLOAT_EQ(t.localScale.x, 1.5f);
    EXPECT_FALSE(seq->IsActive());
}

TEST_F(TweenTest, OnlyTweensThatEndCountAsOnTheirWay) {
    host.StepFrame();
    auto seq = Tweens::NewSequence();
    seq->Append(Tweens::Scale(t, Vec3{2, 2, 1}, 0.1f)->shared_from_this());
    seq->SetLoops(-1);
    Tweens::Scale(t, 1.5f, 0.1f)->SetLoops(-1, LoopType::Yoyo);
    // Endless loops are not on their way anywhere, and a sequence's steps are the sequence's.
    EXPECT_EQ(Tweens::Manager().EndingCount(), 0u);
    auto move = Tweens::LocalMoveX(t, 1, 0.05f);
    EXPECT_EQ(Tweens::Manager().EndingCount(), 1u);
    Frames(3);
    EXPECT_FALSE(move->IsActive());
    EXPECT_EQ(Tweens::Manager().EndingCount(), 0u);
}

TEST_F(TweenTest, SequenceCallbacksAndCompletionFireOnce) {
    host.StepFrame();
    int calls = 0, done = 0;
    auto seq = Tweens::NewSequence();
    seq->AppendInterval(0.05f).AppendCallback([&] { ++calls; }).Append(Tweens::LocalMoveX(t, 3, 0.05f));
    seq->OnComplete([&] { ++done; });
    // The interval and the move are over after four frames; the other six would show a callback or
    // a completion firing again.
    Frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(t.localPosition.x, 3.f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
    int done = 0;
    auto tw = Tweens::LocalMoveX(t, 4, 1.f);
    tw->OnComplete([&] { ++done; });
    Frames(2);
    tw->Kill(true);
    EXPECT_FLOAT_EQ(t.localPosition.x, 4.f);
    EXPECT_EQ(done, 1);
    // Zero means the killed tween no longer counts among the object's live ones.
    EXPECT_EQ(Tweens::Kill(&go), 0);
}

}  // namespace
