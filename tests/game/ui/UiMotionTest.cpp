// The breathing stretch and the pulse, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "game/ui/ElasticAnimation.h"
#include "game/ui/PulseAnimation.h"
#include "game/ui/ShakeAnimation.h"

using namespace Engine;
using Quillmoor::Models::Animations::ElasticAnimation;
using Quillmoor::Models::Animations::PulseAnimation;
using Quillmoor::Models::Animations::ShakeAnimation;

namespace {

void ExpectScale(Vec3 s, Vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(s.x, want.x, tolerance);
    EXPECT_NEAR(s.y, want.y, tolerance);
    EXPECT_NEAR(s.z, want.z, tolerance);
}

// 40 frames a second: 1.5 s is 60 frames. A tween made in a frame (or between frames) takes its
// first step, of one frame's time, in the next frame.
TEST(ElasticAnimation, StretchesOverOneAndAHalfSecondsBackAtThreeAndRepeats) {
    HeadlessHost host;
    GameObject& label = GameObject::CreateUI("Title");
    label.AddComponent<ElasticAnimation>();
    host.StepFrame();  // time 0: Start makes the sequence
    host.StepFrames(30);
    ExpectScale(label.transform().localScale, {1.025f, 1.01f, 1});  // in-out: halfway at half time
    host.StepFrames(30);
    ExpectScale(label.transform().localScale, {1.05f, 1.02f, 1});
    host.StepFrames(60);
    ExpectScale(label.transform().localScale, {1, 1, 1});
    host.StepFrames(60);
    ExpectScale(label.transform().localScale, {1.05f, 1.02f, 1});
    host.StepFrames(60);
    ExpectScale(label.transform().localScale, {1, 1, 1});
    host.StepFrames(20);
    const Vec3 moving = label.transform().localScale;
    EXPECT_GT(moving.x, 1.f);

    // Destroying the component stops the stretch where it is.
    host.world().Destroy(label.GetComponent<ElasticAnimation>());
    host.StepFrame();
    const Vec3 stopped = label.transform().localScale;
    host.StepFrames(40);
    EXPECT_EQ(label.transform().localScale, stopped);
    EXPECT_EQ(host.world().tweens().ActiveCount(), 0u);
}

TEST(PulseAnimation, SwellsAndReturnsInTwiceItsDuration) {
    HeadlessHost host;
    GameObject& moves = GameObject::CreateUI("Moves");
    auto& pulse = moves.AddComponent<PulseAnimation>();
    host.StepFrame();
    pulse.PlayPulseAnimation();
    host.StepFrames(6);
    EXPECT_GT(moves.transform().localScale.x, 1.4f);  // out-cubic: most of the swell comes early
    host.StepFrames(6);  // 0.3 s
    ExpectScale(moves.transform().localScale, {1.5f, 1.5f, 1.5f});
    host.StepFrames(11);
    EXPECT_GT(moves.transform().localScale.x, 1.f);
    host.StepFrames(1);  // 0.6 s
    ExpectScale(moves.transform().localScale, {1, 1, 1});
    EXPECT_EQ(host.world().tweens().ActiveCount(), 0u);

    // Scene overrides of the defaults.
    pulse.animationDuration = 0.5f;
    pulse.maxScaleFactor = 2;
    pulse.PlayPulseAnimation();
    host.StepFrames(20);
    ExpectScale(moves.transform().localScale, {2, 2, 2});
    host.StepFrames(20);
    ExpectScale(moves.transform().localScale, {1, 1, 1});
}

TEST(PulseAnimation, ASecondCallDoesNotStopTheFirst) {
    HeadlessHost host;
    GameObject& stars = GameObject::CreateUI("Stars");
    auto& pulse = stars.AddComponent<PulseAnimation>();
    host.StepFrame();
    pulse.PlayPulseAnimation();
    host.StepFrames(5);
    pulse.PlayPulseAnimation();
    EXPECT_EQ(host.world().tweens().ActiveCount(), 2u);
    host.StepFrames(60);
    ExpectScale(stars.transform().localScale, {1, 1, 1});
}

// The shake of a refused move or a locked pin: it swings both ways and ends exactly where it
// began, a second shake during the first does not shift the resting place, and a move that
// follows at once wins over it (nothing is put back).
TEST(ShakeAnimation, SwingsAndComesBackToRestOrGivesWayToAMove) {
    HeadlessHost host;
    GameObject& block = GameObject::Create("Block");
    block.transform().localPosition = {2, 3, 0};
    GameObject& pin = GameObject::CreateUI("Pin");
    pin.rectTransform().anchoredPosition = {40, 50};
    for (GameObject* go : {&block, &pin}) {
        SCOPED_TRACE(go->name());
        auto& shake = go->AddComponent<ShakeAnimation>();
        shake.amplitude = 1;
        const auto x = [go] {
            return go->transform().IsRect() ? go->rectTransform().anchoredPosition.x : go->transform().localPosition.x;
        };
        const float rest = x();
        shake.Shake();
        float low = rest, high = rest;
        for (int i = 0; i < 6; ++i) {
            host.StepFrame();
            low = std::min(low, x());
            high = std::max(high, x());
            if (i == 3) shake.Shake();
        }
        EXPECT_LT(low, rest - 0.2f);
        EXPECT_GT(high, rest + 0.2f);
        host.StepSeconds(0.5);
        EXPECT_FALSE(shake.IsShaking());
        EXPECT_EQ(x(), rest);

        shake.Shake();
        host.StepFrames(2);
        if (go->transform().IsRect())
            go->rectTransform().anchoredPosition.x = 100;
        else
            go->transform().localPosition.x = 100;
        host.StepSeconds(0.5);
        EXPECT_EQ(x(), 100);
        EXPECT_FALSE(shake.IsShaking());
    }
}

}  // namespace
