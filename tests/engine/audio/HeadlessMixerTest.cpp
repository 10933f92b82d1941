// The simulated mixer on the virtual clock, and AudioSource on top of it: when voices end, what
// pause and loops do to time, what is recorded for tests and dumps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/core/GameObject.h"

using namespace Engine;

namespace {

// 40 frames per second: one frame is 0.025 s.
class MixerTest : public testing::Test {
protected:
    // Builds the mixer from the host's world, which supplies frame count and time, and from its
    // resources, where LoadClip finds sound files. A test moves time on only through StepFrame or
    // StepFrames, so the checks between steps are exact and need no waiting.
    MixerTest() : mixer(host.world(), host.resources()) {
        // AudioSource is never handed a mixer in these tests. It reaches this one through the
        // runtime, so without this line the source tests below would stay silent, as
        // AudioSourceWithoutMixer does.
        host.runtime().mixer = &mixer;
        host.StepFrame();  // the clock starts at frame 1, time 0
    }
    AudioClip Clip(const char* name, float seconds) { return AudioClip(name, seconds); }
    // Must stay declared before mixer: members are built in declaration order and destroyed in
    // reverse, and the mixer's constructor takes references from the host.
    HeadlessHost host;
    HeadlessMixer mixer;
};

TEST_F(MixerTest, AOneShotPlaysForItsLengthOnTheVirtualClock) {
    struct Case {
        float length;
        int framesPlaying;  // frames after the start during which it still plays
    };
    // 0.1 s is exactly 4 frames: at 0.1 s it has ended.
    for (Case c : {Case{0.1f, 3}, Case{0.11f, 4}, Case{0.01f, 0}}) {
        // The clip of 0.11 s still plays after 4 frames (0.1 s) and has ended after the fifth
        // (0.125 s). The clip of 0.01 s is over by the first frame, yet it counts as playing until
        // the clock moves.
        VoiceId v = mixer.Play(Clip("Beep", c.length), 1, false, false);
        EXPECT_TRUE(mixer.IsPlaying(v));
        for (int i = 1; i <= c.framesPlaying; ++i) {
            host.StepFrame();
            EXPECT_TRUE(mixer.IsPlaying(v)) << c.length << " after " << i;
        }
        host.StepFrame();
        EXPECT_FALSE(mixer.IsPlaying(v)) << c.length;
        // Position stops at the clip's length and does not run on with the clock: for the 0.11 s
        // clip it reads 0.11, not 0.125.
        EXPECT_FLOAT_EQ(mixer.Position(v), c.length);
    }
}

TEST_F(MixerTest, LoopsNeverEndAndPauseStopsTheirTime) {
    VoiceId v = mixer.Play(Clip("Tune", 0.1f), 1, false, true);
    host.StepFrames(5);  // 0.125 s
    EXPECT_TRUE(mixer.IsPlaying(v));
    // The position wraps at the clip's length: 0.125 s into a loop of 0.1 s is 0.025 s.
    EXPECT_NEAR(mixer.Position(v), 0.025f, 1e-6);
    mixer.Pause(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
    // If paused time counted, these 10 frames (0.25 s) would move the position to 0.075 s.
    host.StepFrames(10);
    EXPECT_NEAR(mixer.Position(v), 0.025f, 1e-6);
    mixer.Resume(v);
    host.StepFrame();
    EXPECT_NEAR(mixer.Position(v), 0.05f, 1e-6);
    mixer.Stop(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
    // Stop is final, unlike Pause: resuming a stopped voice does not bring it back.
    mixer.Resume(v);
    EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(MixerTest, APausedOneShotEndsLater) {
    VoiceId v = mixer.Play(Clip("Beep", 0.1f), 1, false, false);
    host.StepFrames(2);
    mixer.Pause(v);
    // These 8 frames (0.2 s) are twice the clip's length, so the voice would have ended here if
    // the pause did not hold its time at 0.05 s.
    host.StepFrames(8);
    mixer.Resume(v);
    host.StepFrame();
    EXPECT_TRUE(mixer.IsPlaying(v));  // 0.075 s played
    host.StepFrame();
    EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(MixerTest, RecordsEffectsByNameAndTheAudibleLoop) {
    VoiceId title = mixer.Play(Clip("Sounds/Main", 30), 1, false, true);
    VoiceId pack = mixer.Play(Clip("Sounds/Pack1", 30), 0, false, true);
    mixer.Play(Clip("Sounds/Swipe", 0.2f), 1, false, false);
    mixer.Play(Clip("Sounds/Click", 0.06f), 1, true, false);  // muted still counts as played
    // Only one-shots are listed, in the order they were played; the two loops are left out. Taking
    // the list also empties it, which the next line checks.
    EXPECT_EQ(mixer.TakePlayedEffects(), (std::vector<std::string>{"Sounds/Swipe", "Sounds/Click"}));
    EXPECT_TRUE(mixer.TakePlayedEffects().empty());
    EXPECT_EQ(mixer.AudibleLoop(), "Sounds/Main");
    mixer.SetVolume(pack, 0.4f);
    mixer.SetVolume(title, 0.3f);
    // Both loops can be heard now, at 0.4 and 0.3, and the louder one is reported. Muting it hands
    // the answer back to the other, and with no loop heard the name is empty.
    EXPECT_EQ(mixer.AudibleLoop(), "Sounds/Pack1");
    mixer.SetMute(pack, true);
    EXPECT_EQ(mixer.AudibleLoop(), "Sounds/Main");
    mixer.SetVolume(title, 0);
    EXPECT_EQ(mixer.AudibleLoop(), "");
    // The count is kept apart from the list of played effects, so taking that list did not reset
    // it.
    EXPECT_EQ(mixer.PlayCount("Sounds/Swipe"), 1);
}

TEST_F(MixerTest, VolumeCurveReadsTheLatestVoicePerFrame) {
    long long first = host.world().frameCount();
    VoiceId v = mixer.Play(Clip("Sounds/Main", 30), 1, false, true);
    for (float volume : {0.75f, 0.5f, 0.25f}) {
        host.StepFrame();
        mixer.SetVolume(v, volume);
        mixer.SetVolume(v, volume);  // unchanged: no second event
    }
    host.StepFrame();
    mixer.SetVolume(v, 7);  // clamped
    // One value per frame, both ends included: -1 for the frame before the voice existed, 1 from
    // Play, the three steps, then 7 clamped to 1.
    EXPECT_EQ(mixer.VolumeCurve("Sounds/Main", first - 1, first + 4),
              (std::vector<float>{-1, 1, 0.75f, 0.5f, 0.25f, 1}));
    // One event for Play, three for the steps and one for the clamped change. Repeated volumes add
    // nothing.
    EXPECT_EQ(mixer.events().size(), 5u);
    VoiceId again = mixer.Play(Clip("Sounds/Main", 30), 0.1f, false, true);
    // Both voices share a name and the frame first + 4. The curve follows the newer one, so that
    // frame now reads 0.1 where it read 1 before.
    EXPECT_EQ(mixer.LatestVoice("Sounds/Main")->id, again);
    EXPECT_EQ(mixer.VolumeCurve("Sounds/Main", first + 4, first + 4), (std::vector<float>{0.1f}));
}

TEST_F(MixerTest, LoadClipIsCachedByNameWithItsFileLength) {
    auto a = mixer.LoadClip("Sounds/Swipe");
    // Compares pointers: the second load must return the very same clip object, not an equal copy.
    EXPECT_EQ(a, mixer.LoadClip("Sounds/Swipe"));
    EXPECT_NE(a->handle(), 0);
    EXPECT_NEAR(a->length(), 0.195f, 0.05f);  // the synthesiser's swipe
}

// ---- AudioSource

TEST_F(MixerTest, SourcePlaysOnEnableAndStopsWhenDisabledOrDestroyed) {
    GameObject& go = GameObject::Create("Music");
    auto& s = go.AddComponent<AudioSource>();  // awoken at once, no clip yet: nothing plays
    EXPECT_FALSE(s.isPlaying());
    s.clip = std::make_shared<AudioClip>("Sounds/Main", 30.f);
    s.loop = true;
    // The component was enabled before it had a clip, so it has to go through disable and enable
    // again for play on enable to find one.
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_TRUE(s.isPlaying());
    VoiceId v = s.voice();
    go.SetActive(false);
    EXPECT_FALSE(mixer.IsPlaying(v));
    go.SetActive(true);
    // Enabling starts a new voice with a new id and does not revive the old one, so an id kept
    // from before the disable stays dead.
    EXPECT_NE(s.voice(), v);
    v = s.voice();
    host.world().Destroy(&go);
    host.StepFrame();
    EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(MixerTest, SourceVolumeClampsAndMuteIsIndependent) {
    GameObject& go = GameObject::Create("Fx");
    auto& s = go.AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.clip = std::make_shared<AudioClip>("Sounds/Win", 2.f);
    // Out-of-range volumes are clamped to 0 and 1 as they are set, and setting one leaves the mute
    // flag alone.
    s.SetVolume(1.5f);
    EXPECT_EQ(s.volume(), 1);
    s.SetMute(true);
    s.SetVolume(-2);
    EXPECT_EQ(s.volume(), 0);
    EXPECT_TRUE(s.mute());
    s.SetVolume(0.5f);
    // Volume and mute were set before any voice existed. Play has to carry both into the new
    // voice.
    s.Play();
    const auto* voice = mixer.FindVoice(s.voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->volume, 0.5f);
    EXPECT_TRUE(voice->mute);
    EXPECT_TRUE(s.isPlaying());  // a muted source plays silently
    s.SetMute(false);
    EXPECT_FALSE(mixer.FindVoice(s.voice())->mute);
    EXPECT_EQ(mixer.FindVoice(s.voice())->volume, 0.5f);
    VoiceId first = s.voice();
    s.Play();  // restarts: the earlier voice stops
    EXPECT_FALSE(mixer.IsPlaying(first));
    EXPECT_TRUE(s.isPlaying());
}

// Uses its own host instead of the fixture, so no mixer is registered. Play must then do nothing,
// while the source still remembers its own settings.
TEST(AudioSourceWithoutMixer, StaysSilentAndNeverPlays) {
    HeadlessHost host;
    GameObject& go = GameObject::Create("Fx");
    auto& s = go.AddComponent<AudioSource>();
    s.clip = std::make_shared<AudioClip>("Sounds/Win", 2.f);
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
    s.SetVolume(0.3f);
    EXPECT_FLOAT_EQ(s.volume(), 0.3f);
}

}  // namespace
