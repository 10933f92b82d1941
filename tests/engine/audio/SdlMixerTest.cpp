// The SDL_mixer backend on SDL's dummy driver (no sound card needed) and with no usable driver at
// all: channel volumes follow volume and mute, stale voices leave reused channels alone, music
// streams only while heard, and a machine without audio runs silent after exactly one warning.
#ifdef QM_HAVE_SDL_MIXER

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavInfo.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlMixer.h"

using namespace Engine;

namespace {

// Each test opens its own mixer, because the driver differs between tests. The mixer is a local of
// the test and the host a fixture member, so the host outlives the mixer that uses its resources.
class SdlMixerTest : public testing::Test {
protected:
    static std::unique_ptr<SdlMixer> Open(HeadlessHost& host, const char* driver) {
        // Has to come before the mixer is built, since SDL reads this variable when it starts
        // audio. The final 1 overwrites the value left by an earlier test in the same process.
        setenv("SDL_AUDIODRIVER", driver, 1);
        SdlMixer::Options options;
        options.bufferFrames = 256;  // closing waits for a few buffers; keep tests quick
        return std::make_unique<SdlMixer>(host.resources(), options);
    }
    // Counts over the host's whole log so far, so a test that expects 1 twice proves that nothing
    // was added in between.
    int Warnings() { return host.log().CountAtLeast(LogLevel::Warning); }
    HeadlessHost host;
};

TEST_F(SdlMixerTest, ChannelVolumeFollowsVolumeAndMuteIndependently) {
    auto mixer = Open(host, "dummy");
    ASSERT_FALSE(mixer->silent()) << SDL_GetError();
    auto clip = mixer->LoadClip("Sounds/Win");
    EXPECT_EQ(clip, mixer->LoadClip("Sounds/Win"));
    auto info = WavInfo::Read(host.resources().Root() / "Sounds/Win.wav");
    ASSERT_TRUE(info);
    EXPECT_NEAR(clip->length(), info->Seconds(), 0.001);
    VoiceId v = mixer->Play(*clip, 0.5f, false, true);
    ASSERT_NE(v, 0);
    EXPECT_TRUE(mixer->IsPlaying(v));
    // A volume of -1 asks SDL_mixer for the channel's level without changing it. Channel 0 is the
    // one the first effect takes, and 0.5 of MIX_MAX_VOLUME (128) is 64.
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
    mixer->SetMute(v, true);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    EXPECT_TRUE(mixer->IsPlaying(v)) << "muted voices keep playing";
    // The new volume is only remembered while the voice is muted: the channel stays at 0 and jumps
    // to the full 128, not the earlier 64, once the mute is lifted.
    mixer->SetVolume(v, 1);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    mixer->SetMute(v, false);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    mixer->Pause(v);
    EXPECT_FALSE(mixer->IsPlaying(v));
    mixer->Resume(v);
    EXPECT_TRUE(mixer->IsPlaying(v));
    mixer->Stop(v);
    EXPECT_FALSE(mixer->IsPlaying(v));
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(SdlMixerTest, AStaleVoiceLeavesItsReusedChannelAlone) {
    auto mixer = Open(host, "dummy");
    ASSERT_FALSE(mixer->silent());
    auto clip = mixer->LoadClip("Sounds/Lose");
    VoiceId old = mixer->Play(*clip, 1, false, true);
    mixer->Stop(old);
    VoiceId current = mixer->Play(*clip, 0.25f, false, true);  // takes the freed channel 0
    // Three calls through the old id, each of which would show if it reached channel 0: the level
    // would become 128, then 0, and the current voice would stop. It must stay at 0.25 of 128,
    // which is 32.
    mixer->SetVolume(old, 1);
    mixer->SetMute(old, true);
    mixer->Stop(old);
    EXPECT_TRUE(mixer->IsPlaying(current));
    EXPECT_FALSE(mixer->IsPlaying(old));
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 4);
}

TEST_F(SdlMixerTest, SeveralLoopsStreamAtOnceForCrossFades) {
    auto mixer = Open(host, "dummy");
    ASSERT_FALSE(mixer->silent());
    std::vector<VoiceId> loops;
    // Started at volume 0, the loops count as playing but open no decoder until a volume rises.
    for (const char* name : {"Sounds/Main", "Sounds/Pack1", "Sounds/Pack2", "Sounds/Pack8"})
        loops.push_back(mixer->Play(*mixer->LoadClip(name), 0, false, true));
    for (VoiceId v : loops) EXPECT_TRUE(mixer->IsPlaying(v));
    EXPECT_EQ(mixer->streams(), 0) << "unheard loops hold no decoder";
    for (VoiceId v : loops) mixer->SetVolume(v, 0.05f);  // the first step of a fade
    for (VoiceId v : loops) {
        EXPECT_TRUE(mixer->IsPlaying(v));
        // 0.05 of 128 is 6.4, cut to 6. Even the first small step of a fade must be above 0, or
        // the stream would not open yet.
        EXPECT_EQ(mixer->streamLevel(v), 6);
    }
    EXPECT_EQ(mixer->streams(), 4);
    // A channel of -1 counts over all channels. Streams are mixed outside them, so music cannot
    // use up the channels that effects need.
    EXPECT_EQ(Mix_Playing(-1), 0) << "music takes no effect channel";
    for (VoiceId v : loops) mixer->SetVolume(v, 0);
    EXPECT_EQ(mixer->streams(), 0);
    for (VoiceId v : loops) EXPECT_TRUE(mixer->IsPlaying(v)) << "silent, a loop still runs on";
    EXPECT_EQ(Warnings(), 0);
}

// What the device is fed, read after SDL_mixer has mixed each buffer: the loudest sample of the
// buffers since the last Reset, counted so a test can wait for fresh ones.
struct DeviceTap {
    // Atomic because SDL's audio thread writes these in PostMix while the test thread polls them
    // in Next.
    std::atomic<int> buffers{0};
    std::atomic<int> loudest{0};
    // Static, with the object passed as a plain pointer, because SDL_mixer takes a C callback.
    static void PostMix(void* self, Uint8* stream, int bytes) {
        auto* t = static_cast<DeviceTap*>(self);
        int peak = 0;
        const auto* samples = reinterpret_cast<const Sint16*>(stream);
        // The byte count is halved because a sample has 16 bits. Widening to int first lets abs
        // take -32768, whose positive value does not fit in 16 bits.
        for (int i = 0; i < bytes / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        t->loudest = std::max(t->loudest.load(), peak);
        // Counted last, so that a test which sees the new count also sees the peak of that buffer.
        ++t->buffers;
    }
    // The loudest sample of the next few buffers the device asks for. The buffer being mixed
    // now may predate the last change, so it is let go first.
    int Next() {
        // With 10 buffers counted, the first loop waits for the 11th, the peak is cleared, and the
        // second loop waits for the 15th. Both loops give up after 2000 delays of 1 ms, so a
        // stalled device cannot hang the test.
        const int now = buffers;
        for (int i = 0; i < 2000 && buffers <= now; ++i) SDL_Delay(1);
        loudest = 0;
        const int until = buffers + 4;
        for (int i = 0; i < 2000 && buffers < until; ++i) SDL_Delay(1);
        return loudest;
    }
};

TEST_F(SdlMixerTest, TheDeviceHearsAStreamOnlyThroughItsVolume) {
    auto mixer = Open(host, "dummy");
    ASSERT_FALSE(mixer->silent());
    DeviceTap tap;
    // The tap is declared after the mixer and so dies before it, while the device may still be
    // asking for buffers. That is why the callback is removed at the end of the test.
    Mix_SetPostMix(&DeviceTap::PostMix, &tap);
    VoiceId main = mixer->Play(*mixer->LoadClip("Sounds/Main"), 1, false, true);
    VoiceId pack = mixer->Play(*mixer->LoadClip("Sounds/Pack1"), 0, false, true);
    EXPECT_GT(tap.Next(), 1000) << "the title music is heard";
    mixer->SetVolume(main, 0);
    EXPECT_EQ(tap.Next(), 0) << "at volume 0 nothing reaches the device";
    mixer->SetVolume(pack, 1);
    EXPECT_GT(tap.Next(), 1000) << "a pack's music joins in when its volume rises";
    mixer->SetMute(pack, true);
    EXPECT_EQ(tap.Next(), 0);
    Mix_SetPostMix(nullptr, nullptr);
}

TEST_F(SdlMixerTest, EffectsAreDecodedWhenFirstPlayedAndMusicStreamsWhileHeard) {
    auto mixer = Open(host, "dummy");
    ASSERT_FALSE(mixer->silent());
    auto effect = mixer->LoadClip("Sounds/Win");
    auto info = WavInfo::Read(host.resources().Root() / "Sounds/Win.wav");
    ASSERT_TRUE(info);
    EXPECT_NEAR(effect->length(), info->Seconds(), 0.001) << "the length comes from the header";
    EXPECT_NE(effect->handle(), 0);
    // LoadClip read only the header. The samples are decoded by the first Play, so loading a clip
    // that is never played costs no decoding.
    EXPECT_FALSE(mixer->decoded("Sounds/Win"));
    mixer->Play(*effect, 0, true, false);
    EXPECT_TRUE(mixer->decoded("Sounds/Win")) << "a one-shot is decoded when played, even muted";

    // A loop started unheard waits without a decoder, streams once heard, and lets its decoder
    // go again when it is no longer heard.
    struct Case {
        const char* clip;
        float volume;
        bool mute;
        void (*hear)(SdlMixer&, VoiceId);
        void (*unhear)(SdlMixer&, VoiceId);
    };
    // The rows become audible and inaudible through volume, mute, pause and stop. Each is at
    // volume 0.5 and unmuted once heard, so one expected level, 64, fits them all.
    const Case cases[] = {
        {"Sounds/Pack1", 0, false, [](SdlMixer& m, VoiceId v) { m.SetVolume(v, 0.5f); },
         [](SdlMixer& m, VoiceId v) { m.SetVolume(v, 0); }},
        {"Sounds/Pack2", 0.5f, true, [](SdlMixer& m, VoiceId v) { m.SetMute(v, false); },
         [](SdlMixer& m, VoiceId v) { m.SetMute(v, true); }},
        {"Sounds/Pack3", 0, false,
         [](SdlMixer& m, VoiceId v) {
             // The pause comes first, so that raising the volume alone must not open a decoder.
             // Only Resume may do that.
             m.Pause(v);
             m.SetVolume(v, 0.5f);
             EXPECT_EQ(m.streamLevel(v), -1) << "paused, it stays without a decoder";
             m.Resume(v);
         },
         [](SdlMixer& m, VoiceId v) { m.Pause(v); }},
        {"Sounds/Pack4", 0, false, [](SdlMixer& m, VoiceId v) { m.SetVolume(v, 0.5f); },
         [](SdlMixer& m, VoiceId v) { m.Stop(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        VoiceId v = mixer->Play(*mixer->LoadClip(c.clip), c.volume, c.mute, true);
        EXPECT_TRUE(mixer->IsPlaying(v));
        EXPECT_EQ(mixer->streamLevel(v), -1);
        c.hear(*mixer, v);
        EXPECT_TRUE(mixer->IsPlaying(v));
        EXPECT_EQ(mixer->streamLevel(v), MIX_MAX_VOLUME / 2);
        EXPECT_EQ(mixer->streams(), 1);
        c.unhear(*mixer, v);
        // Whether the voice still plays is not asked here, because the answer differs by row: a
        // loop at volume 0 runs on, a paused or stopped one does not.
        EXPECT_EQ(mixer->streamLevel(v), -1);
        EXPECT_EQ(mixer->streams(), 0);
        EXPECT_FALSE(mixer->decoded(c.clip)) << "music is never decoded whole";
        mixer->Stop(v);
        EXPECT_FALSE(mixer->IsPlaying(v));
    }
    // The one-shot from the start of the test is still running; none of the four loops added a
    // channel.
    EXPECT_EQ(Mix_Playing(-1), 1) << "only the effect took a channel";
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(SdlMixerTest, NoDeviceMeansSilentAfterOneWarning) {
    auto mixer = Open(host, "no-such-driver");
    EXPECT_TRUE(mixer->silent());
    // The warning comes from opening the device. The same count at the end shows that loading,
    // playing and stopping add no more.
    EXPECT_EQ(Warnings(), 1);
    auto clip = mixer->LoadClip("Sounds/Win");
    EXPECT_GT(clip->length(), 1.f) << "the length still comes from the file";
    VoiceId music = mixer->Play(*mixer->LoadClip("Sounds/Main"), 1, false, true);
    VoiceId win = mixer->Play(*clip, 1, false, false);
    EXPECT_TRUE(mixer->IsPlaying(music));
    EXPECT_TRUE(mixer->IsPlaying(win)) << "a silent effect still lasts its length";
    mixer->Stop(win);
    EXPECT_FALSE(mixer->IsPlaying(win));
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(SdlMixerTest, AMissingClipWarnsOnceAndPlaysSilently) {
    auto mixer = Open(host, "dummy");
    auto clip = mixer->LoadClip("Sounds/NoSuchSound");
    // A missing file still yields a usable clip with the default length, so callers need no null
    // check.
    EXPECT_EQ(clip->length(), AudioClip::DefaultLength);
    EXPECT_EQ(Warnings(), 1);
    VoiceId v = mixer->Play(*clip, 1, false, true);
    EXPECT_TRUE(mixer->IsPlaying(v));
    mixer->LoadClip("Sounds/NoSuchSound");
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(SdlMixerTest, ReleaseForExitHaltsEverythingAndLeavesTheDeviceOpen) {
    {
        auto mixer = Open(host, "dummy");
        ASSERT_FALSE(mixer->silent());
        VoiceId v = mixer->Play(*mixer->LoadClip("Sounds/Main"), 1, false, true);
        EXPECT_EQ(mixer->streams(), 1);
        mixer->ReleaseForExit();
        EXPECT_FALSE(mixer->IsPlaying(v));
        EXPECT_EQ(mixer->streams(), 0);
        EXPECT_EQ(mixer->Play(*mixer->LoadClip("Sounds/Main"), 1, false, true), 0);
    }
    // The mixer has been destroyed by now, so this shows that its destructor also left the device
    // open after ReleaseForExit. Mix_QuerySpec returns 0 when no device is open.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0) << "the device was left for the exit";
    // Nobody else closes the device now, so the test does it itself. Otherwise it would stay open
    // for whatever runs next in this process.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

#endif  // QM_HAVE_SDL_MIXER
