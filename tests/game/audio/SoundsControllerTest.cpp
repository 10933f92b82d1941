// The audio service on the headless mixer at 40 frames per second, where every 0.02 s ramp wait
// lasts exactly one frame: cross-fade curves, ducking, effects that never stack, the stored
// switch, music per screen and pack, and the one-instance rule.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/audio/SoundsController.h"
#include "game/progress/LoadSaveManager.h"

using namespace Engine;
using Type = SoundsController::SoundType;

namespace {

// Each test gets a fresh host and mixer, so the world's clock and the mixer's play counts start
// anew. A test calls the service, steps frames, and compares source volumes with what the mixer
// recorded.
class SoundsTest : public testing::Test {
protected:
    // The mixer is attached here, before any test body can create a service, so even the music
    // started in the first frame is recorded.
    SoundsTest() : mixer(host.world(), host.resources()) { host.runtime().mixer = &mixer; }

    // The service as the game builds it, after its first frame (Start has run).
    SoundsController& Make(int storedIsSounds = 0) {
        // The switch is stored before the service is created, because its flags are set during
        // creation. Zero writes nothing and leaves the store as it was.
        if (storedIsSounds != 0) LoadSaveManager::GetInstance().SetIsSounds(storedIsSounds);
        GameObject& go = SoundsController::CreateWithGameSounds();
        host.StepFrame();
        auto* sc = go.GetComponent<SoundsController>();
        // Not an ASSERT: gtest's fatal assertions return without a value, so they compile only in
        // functions returning void.
        EXPECT_NE(sc, nullptr);
        return *sc;
    }
    // The source's volume after each of the next `frames` frames.
    std::vector<float> Curve(const AudioSource& s, int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            host.StepFrame();
            out.push_back(s.volume());
        }
        return out;
    }
    // The values after each of `steps` equal steps from `from` (excluded) to `to`.
    static std::vector<float> Ramp(float from, float to, int steps) {
        // Each value is computed from the two ends, not from the previous value, so rounding does
        // not pile up. Ramp(0.95, 0.5, 9) gives 0.90, 0.85 and so on down to 0.50: nine values,
        // without the starting 0.95.
        std::vector<float> out;
        for (int i = 1; i <= steps; ++i)
            out.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
        return out;
    }
    static void ExpectCurve(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
        // A length mismatch ends this helper before the loop could index past the shorter vector.
        // It does not end the calling test, which goes on after the call.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " after frame " << i + 1;
    }

    // Declared ahead of the mixer because members are built in declaration order and the mixer's
    // constructor takes this host's world and resources.
    HeadlessHost host;
    HeadlessMixer mixer;
};

TEST_F(SoundsTest, TheBuiltServiceHasTheGameClipsAndTheTitleTrackHeard) {
    SoundsController& sc = Make();
    EXPECT_EQ(SoundsController::controller.Get(), &sc);
    // Both sizes are fatal checks since the loops below index up to 5 and 7.
    ASSERT_EQ(sc.sounds.size(), 6u);
    ASSERT_EQ(sc.gamePacksMusic.size(), 8u);
    // The order matters: a SoundType value is used as an index into sounds, so Swipe is 1, Win is
    // 3 and Lose is 4.
    const char* effects[] = {"Sounds/Click", "Sounds/Swipe", "Sounds/Destroy",
                             "Sounds/Win",   "Sounds/Lose",  "Sounds/Refuse"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sc.sounds[i]->clip->name(), effects[i]);
        EXPECT_FALSE(sc.sounds[i]->isPlaying());
    }
    for (int p = 0; p < 8; ++p) {
        // Pack indexes count from zero but clip names from one, so index 2 plays "Sounds/Pack3".
        EXPECT_EQ(sc.gamePacksMusic[p]->clip->name(), "Sounds/Pack" + std::to_string(p + 1));
        // Every pack track already loops at volume zero. A change of music therefore only moves
        // volumes and never has to start a source.
        EXPECT_TRUE(sc.gamePacksMusic[p]->isPlaying());
        EXPECT_TRUE(sc.gamePacksMusic[p]->loop);
        EXPECT_EQ(sc.gamePacksMusic[p]->volume(), 0);
    }
    EXPECT_TRUE(sc.mainMenuMusic->isPlaying());
    EXPECT_EQ(sc.activeBackgroundMusic(), sc.mainMenuMusic.Get());
    EXPECT_EQ(sc.AudibleTrack(), "Sounds/Main");
    EXPECT_EQ(mixer.AudibleLoop(), "Sounds/Main");
    // Captured lines below Warning are accepted; a single warning or error fails the test.
    EXPECT_TRUE(host.log().Captured().empty() || host.log().CountAtLeast(LogLevel::Warning) == 0);
}

TEST_F(SoundsTest, TheStoredSwitchDrivesBothFlagsAndEveryMute) {
    struct Case {
        int stored;
        bool on;
    };
    // Zero means on and any other number means off, which is why 7 is tried beside 1. Each case
    // has its own host, so the previous case's service is gone before the next is created.
    for (Case c : {Case{0, true}, Case{1, false}, Case{7, false}}) {
        HeadlessHost localHost;
        HeadlessMixer localMixer(localHost.world(), localHost.resources());
        localHost.runtime().mixer = &localMixer;
        LoadSaveManager::GetInstance().SetIsSounds(c.stored);
        // No frame is stepped after this, so the checks below also require flags and mutes to be
        // right as soon as creation returns.
        auto* sc = SoundsController::CreateWithGameSounds().GetComponent<SoundsController>();
        EXPECT_EQ(sc->isSounds, c.on) << c.stored;
        EXPECT_EQ(sc->isMusic, c.on) << c.stored;
        for (auto& s : sc->sounds) EXPECT_EQ(s->mute(), !c.on) << c.stored;
        for (auto& s : sc->gamePacksMusic) EXPECT_EQ(s->mute(), !c.on) << c.stored;
        EXPECT_EQ(sc->mainMenuMusic->mute(), !c.on) << c.stored;
        EXPECT_EQ(sc->mainMenuMusic->volume(), 1) << "mute never touches a volume";
        // A muted track is not reported as audible even though its volume is still 1.
        EXPECT_EQ(sc->AudibleTrack(), c.on ? "Sounds/Main" : "") << c.stored;
    }
}

TEST_F(SoundsTest, SwitchesFlipFlagsAndForcedMutesFallBackToThem) {
    SoundsController& sc = Make();
    sc.SwitchMusic();
    EXPECT_FALSE(sc.isMusic);
    EXPECT_TRUE(sc.mainMenuMusic->mute());
    EXPECT_FALSE(sc.sounds[0]->mute());
    sc.SwitchSounds();
    EXPECT_TRUE(sc.sounds[0]->mute());
    EXPECT_EQ(LoadSaveManager::GetInstance().isSounds(), 0) << "the switches do not write the store";
    // Both flags go back to on, so the next SwitchSounds leaves music on and effects off. Only
    // such a mixed state can tell a return to the flags from a plain unmute.
    sc.SwitchMusic();
    sc.SwitchSounds();
    // A rewarded video mutes everything, and afterwards the player's flags come back, not "unmuted".
    sc.SwitchSounds();
    sc.MuteMusic(true);
    sc.MuteSounds(true);
    EXPECT_TRUE(sc.mainMenuMusic->mute());
    EXPECT_TRUE(sc.gamePacksMusic[7]->mute());
    sc.MuteMusic(false);
    sc.MuteSounds(false);
    // Music was on before the forced mute and is heard again; the effects were switched off and
    // stay muted.
    EXPECT_FALSE(sc.mainMenuMusic->mute());
    EXPECT_TRUE(sc.sounds[4]->mute());
}

TEST_F(SoundsTest, AnEffectIsNeverRestartedWhilePlaying) {
    SoundsController& sc = Make();
    sc.PlaySound(Type::Swipe);
    host.StepFrame();
    sc.PlaySound(Type::Swipe);
    sc.PlaySound(Type::Click);  // different effects sound together
    EXPECT_EQ(mixer.PlayCount("Sounds/Swipe"), 1);
    EXPECT_EQ(mixer.PlayCount("Sounds/Click"), 1);
    ASSERT_TRUE(host.StepUntil([&] { return !sc.sounds[1]->isPlaying(); }, 2));
    // The end is noticed only on a frame boundary, so the measured time can miss the clip's length
    // by up to one 0.025 s frame; the tolerance is just above that.
    EXPECT_NEAR(host.time() - 0.025, sc.sounds[1]->clip->length(), 0.026);
    sc.PlaySound(Type::Swipe);
    EXPECT_EQ(mixer.PlayCount("Sounds/Swipe"), 2);
    // The refused second Swipe leaves no entry, so the list holds three plays for four requests.
    EXPECT_EQ(mixer.TakePlayedEffects(), (std::vector<std::string>{"Sounds/Swipe", "Sounds/Click", "Sounds/Swipe"}));
}

// Forty volume steps of 0.05 make up the fade. The first is taken inside the call, the other 39
// follow one per frame, and one more frame passes before the active track changes.
TEST_F(SoundsTest, CrossFadeCurveIsTwentyStepsOutThenTwentyIn) {
    SoundsController& sc = Make();
    AudioSource& title = *sc.mainMenuMusic;
    AudioSource& pack = *sc.gamePacksMusic[2];
    sc.SwipeToGameBackgroundMusic(2);
    EXPECT_NEAR(title.volume(), 0.95f, 1e-6) << "the first step happens at once";
    // From 0.95 the title needs 19 frames to reach zero, then stays silent for the 20 frames in
    // which the pack rises.
    std::vector<float> out = Ramp(0.95f, 0, 19), silent(20, 0.f);
    out.insert(out.end(), silent.begin(), silent.end());
    // The pack is silent for those 19 frames, reads 0.05 after frame 20 and 1 after frame 39.
    std::vector<float> in(19, 0.f), rise = Ramp(0, 1, 20);
    in.insert(in.end(), rise.begin(), rise.end());
    std::vector<float> titleCurve, packCurve;
    for (int i = 0; i < 39; ++i) {
        host.StepFrame();
        titleCurve.push_back(title.volume());
        packCurve.push_back(pack.volume());
        EXPECT_EQ(sc.activeBackgroundMusic(), &title) << "active changes only at the very end, frame " << i + 1;
    }
    ExpectCurve(titleCurve, out, "title");
    ExpectCurve(packCurve, in, "pack");
    host.StepFrame();  // the 40th wait ends the fade
    EXPECT_EQ(sc.activeBackgroundMusic(), &pack);
    EXPECT_EQ(pack.volume(), 1);
    EXPECT_EQ(title.volume(), 0);
    EXPECT_EQ(sc.AudibleTrack(), "Sounds/Pack3");
    EXPECT_EQ(mixer.AudibleLoop(), "Sounds/Pack3");
    EXPECT_EQ(mixer.PlayCount("Sounds/Pack3"), 1) << "music is never restarted";
    // The mixer heard the same curve.
    long long end = host.world().frameCount();
    // Both ends of the range count, giving 39 values to match the expected curve. The last frame,
    // which only ends the fade, is left out.
    auto heard = mixer.VolumeCurve("Sounds/Main", end - 39, end - 1);
    ExpectCurve(heard, out, "mixer title");
}

TEST_F(SoundsTest, MusicChoicePerScreenAndPack) {
    SoundsController& sc = Make();
    struct Step {
        int packId;  // -1: the title track
        const char* track;
    };
    // Title -> map keeps the title track; every pack gets its own; back to the map.
    const Step steps[] = {{-1, "Sounds/Main"}, {0, "Sounds/Pack1"}, {4, "Sounds/Pack5"},
                          {4, "Sounds/Pack5"}, {7, "Sounds/Pack8"}, {-1, "Sounds/Main"}};
    for (const Step& s : steps) {
        if (s.packId < 0)
            sc.SwipeToMainBackgroundMusic();
        else
            sc.SwipeToGameBackgroundMusic(s.packId);
        // A full fade takes 40 frames, or 1 second, so 1.1 seconds leaves room for it to finish.
        host.StepSeconds(1.1);
        EXPECT_EQ(sc.AudibleTrack(), s.track) << s.packId;
        EXPECT_EQ(sc.activeBackgroundMusic()->clip->name(), s.track);
        int heard = 0;
        // Volumes are counted, not mutes, so a track left partly faded would show up as a second
        // one.
        for (auto* m : {sc.mainMenuMusic.Get()}) heard += m->volume() > 0;
        for (auto& m : sc.gamePacksMusic) heard += m->volume() > 0;
        EXPECT_EQ(heard, 1) << "outside a fade only the active track has volume";
    }
}

TEST_F(SoundsTest, AskingForTheActiveTrackChangesNothing) {
    SoundsController& sc = Make();
    // An unusual level serves as a marker: a fade started by the request below would move it away
    // from 0.7.
    sc.mainMenuMusic->SetVolume(0.7f);  // e.g. mid-duck
    std::size_t events = mixer.events().size();
    sc.SwipeToMainBackgroundMusic();
    // Longer than the 40 frames of a whole fade, so a late change would be seen as well.
    host.StepFrames(45);
    EXPECT_FLOAT_EQ(sc.mainMenuMusic->volume(), 0.7f);
    EXPECT_EQ(mixer.events().size(), events);
}

TEST_F(SoundsTest, WinAndLoseDuckTheMusicForTheJingleThenRestore) {
    for (Type type : {Type::Win, Type::Lose}) {
        HeadlessHost localHost;
        HeadlessMixer localMixer(localHost.world(), localHost.resources());
        localHost.runtime().mixer = &localMixer;
        auto* sc = SoundsController::CreateWithGameSounds().GetComponent<SoundsController>();
        localHost.StepFrame();
        AudioSource& title = *sc->mainMenuMusic;
        float jingle = sc->sounds[static_cast<int>(type)]->clip->length();
        sc->PlaySound(type);
        EXPECT_NEAR(title.volume(), 0.95f, 1e-6);
        std::vector<float> curve;
        // At 0.025 s a frame this takes about 12 frames, more than the nine the duck still needs
        // after its first step.
        while (localHost.time() < 0.3) {
            localHost.StepFrame();
            curve.push_back(title.volume());
        }
        std::vector<float> duck = Ramp(0.95f, 0.5f, 9);
        // The rest of the expected curve is filled with the held level up to the number of frames
        // really stepped, so that number need not be known exactly.
        duck.resize(curve.size(), 0.5f);
        ExpectCurve(curve, duck, SoundsController::SoundName(type));
        // Held at half until the jingle's length has passed, then back up in 10 steps.
        ASSERT_TRUE(localHost.StepUntil([&] { return title.volume() > 0.5f; }, 5));
        double risesAt = localHost.time();  // the jingle started at time 0
        // The rise may come up to one frame after the jingle's end, because waits finish on frame
        // boundaries. The extra 0.001 s on each side absorbs rounding.
        EXPECT_GE(risesAt, jingle - 0.001);
        EXPECT_LT(risesAt, jingle + 0.026);
        EXPECT_NEAR(title.volume(), 0.55f, 1e-5);
        // The first step up has already given 0.55. Nine more of 0.05 reach 1, so ten frames are
        // enough.
        localHost.StepFrames(10);
        EXPECT_EQ(title.volume(), 1);
    }
}

TEST_F(SoundsTest, WinWhileWinPlaysStartsNoSecondDuck) {
    SoundsController& sc = Make();
    sc.PlaySound(Type::Win);
    // Half a second, well past the nine frames after which the music rests at 0.5.
    host.StepFrames(20);
    ASSERT_EQ(sc.mainMenuMusic->volume(), 0.5f);
    sc.PlaySound(Type::Win);
    EXPECT_EQ(mixer.PlayCount("Sounds/Win"), 1);
    // With 0.5 s already gone, this stops 0.1 s before the jingle ends.
    host.StepSeconds(sc.sounds[3]->clip->length() - 0.6);  // just before the jingle ends
    EXPECT_EQ(sc.mainMenuMusic->volume(), 0.5f);
    // Now 0.7 s past the jingle's end, while the climb back to full takes only about 0.25 s.
    host.StepSeconds(0.8);
    EXPECT_EQ(sc.mainMenuMusic->volume(), 1) << "one restore, at the first jingle's end";
}

TEST_F(SoundsTest, WithSoundOffWinStillPlaysMutedAndStillDucks) {
    SoundsController& sc = Make(1);
    sc.PlaySound(Type::Win);
    EXPECT_TRUE(sc.sounds[3]->isPlaying());
    // Checked on the mixer's own voice as well, so the mute must have reached playback and not
    // just the source.
    EXPECT_TRUE(mixer.FindVoice(sc.sounds[3]->voice())->mute);
    host.StepFrames(12);
    EXPECT_EQ(sc.mainMenuMusic->volume(), 0.5f);
    EXPECT_EQ(sc.AudibleTrack(), "");
    sc.PlaySound(Type::Win);
    EXPECT_EQ(mixer.PlayCount("Sounds/Win"), 1) << "a muted effect counts as playing";
    // The duck is undone although nobody heard it, so switching the sound on later finds the music
    // at full volume.
    host.StepSeconds(3);
    EXPECT_EQ(sc.mainMenuMusic->volume(), 1);
}

TEST_F(SoundsTest, SwitchingOffDuringAFadeLetsTheRampRunSilently) {
    SoundsController& sc = Make();
    sc.SwipeToGameBackgroundMusic(0);
    // The title has faded out by frame 19 and the pack has climbed since frame 20, so it stands at
    // 0.30 here.
    host.StepFrames(25);  // fading in
    sc.SwitchMusic();
    EXPECT_EQ(sc.AudibleTrack(), "");
    host.StepFrames(3);
    // Three more silent frames bring the pack to 0.45, which shows the ramp was not paused by the
    // mute.
    float reached = sc.gamePacksMusic[0]->volume();
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 1);
    sc.SwitchMusic();
    EXPECT_EQ(sc.AudibleTrack(), "Sounds/Pack1");
    EXPECT_FLOAT_EQ(sc.gamePacksMusic[0]->volume(), reached) << "switching on reveals the volume reached";
    // The fade needs only 12 more frames, and this steps about 40.
    host.StepSeconds(1);
    EXPECT_EQ(sc.activeBackgroundMusic(), sc.gamePacksMusic[0].Get());
}

TEST_F(SoundsTest, ANewFadeTakesOverARunningOneSoTheLastRequestIsHeard) {
    SoundsController& sc = Make();
    struct Case {
        int framesBetween;
        int first, second;  // pack ids, -1 the title track
    };
    // Game -> map -> the same pack again, fast: without the takeover the second request would
    // see the old track still active, do nothing, and leave the title track playing in the game.
    const Case cases[] = {{10, 2, -1}, {30, -1, 2}, {5, 3, 3}, {25, 1, 6}};
    // Maps a case's id to its source, with any negative id meaning the title track.
    auto track = [&](int id) { return id < 0 ? sc.mainMenuMusic.Get() : sc.gamePacksMusic[id].Get(); };
    auto swipe = [&](int id) { id < 0 ? sc.SwipeToMainBackgroundMusic() : sc.SwipeToGameBackgroundMusic(id); };
    // The cases share one service, so each starts from the track the last one ended on. In the
    // second, the title is already active and the first request does nothing; in the fourth, the
    // takeover comes while pack 1 is rising.
    for (const Case& c : cases) {
        swipe(c.first);
        host.StepFrames(c.framesBetween);
        swipe(c.second);
        host.StepSeconds(2.5);
        EXPECT_EQ(sc.activeBackgroundMusic(), track(c.second)) << c.first << "->" << c.second;
        EXPECT_EQ(track(c.second)->volume(), 1);
        // All nine tracks are counted, so a track left at part volume by the interrupted fade
        // would raise the total to two.
        int heard = sc.mainMenuMusic->volume() > 0;
        for (auto& m : sc.gamePacksMusic) heard += m->volume() > 0;
        EXPECT_EQ(heard, 1) << c.first << "->" << c.second;
    }
}

TEST_F(SoundsTest, ASecondCopyRemovesItselfAndTheFirstSurvivesSceneLoads) {
    // Loading this scene builds a second service beside the surviving one, as returning to a scene
    // that contains it would.
    host.world().RegisterScene("Map", [](Scene&) { SoundsController::CreateWithGameSounds(); });
    SoundsController& first = Make();
    // This holds the number of mixer events so far, not of voices. If it is unchanged after the
    // load, the copy made no sound at all.
    std::size_t voices = mixer.events().size();
    ASSERT_TRUE(host.world().LoadScene("Map"));
    // The frames give the copy time to be removed, and its music a chance to start if it were
    // going to.
    host.StepFrames(2);
    EXPECT_EQ(SoundsController::controller.Get(), &first);
    EXPECT_TRUE(first.gameObject().survivesSceneLoad());
    EXPECT_EQ(host.world().FindObjectsOfType<SoundsController>().size(), 1u);
    EXPECT_EQ(mixer.PlayCount("Sounds/Main"), 1) << "the copy's music never started";
    EXPECT_EQ(mixer.events().size(), voices);
    EXPECT_EQ(first.AudibleTrack(), "Sounds/Main");
}

TEST_F(SoundsTest, IndexesOutsideTheSceneDataAreErrorsThatChangeNothing) {
    SoundsController& sc = Make();
    // Lines logged during setup are dropped, so that exactly three remain to be counted below.
    host.log().TakeCaptured();
    // Valid effects are 0 to 5 and valid packs 0 to 7, so 6 and 8 are the first values out of
    // range; -1 covers the other side.
    sc.PlaySound(static_cast<Type>(6));
    sc.SwipeToGameBackgroundMusic(8);
    sc.SwipeToGameBackgroundMusic(-1);
    host.StepSeconds(1.1);
    auto lines = host.log().TakeCaptured();
    // Fatal, because the next checks index the lines. They come in the order of the calls.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].text.find("sound type 6"), std::string::npos);
    EXPECT_NE(lines[1].text.find("pack index 8"), std::string::npos);
    EXPECT_EQ(sc.AudibleTrack(), "Sounds/Main");
    EXPECT_TRUE(mixer.TakePlayedEffects().empty());
}

TEST_F(SoundsTest, ABareControllerWithoutSourcesNeverCrashes) {
    // Added directly to an empty object, without the builder that supplies clips and sources, so
    // every list is empty and there is no title track.
    auto& sc = GameObject::Create("Bare").AddComponent<SoundsController>();
    host.StepFrame();
    sc.PlaySound(Type::Win);
    sc.SwipeToMainBackgroundMusic();
    sc.SwitchMusic();
    sc.SwitchSounds();
    sc.MuteMusic(true);
    // Leaves time for any delayed step of the duck or fade requested above to run without sources.
    host.StepSeconds(1);
    EXPECT_EQ(sc.AudibleTrack(), "");
    EXPECT_EQ(sc.activeBackgroundMusic(), nullptr);
}

TEST_F(SoundsTest, TheControllerReadsAsNoneOnceItsWorldIsGone) {
    {
        // The inner braces end this host's life, and its world's with it, before the handle is
        // read again.
        HeadlessHost other;
        SoundsController::CreateWithGameSounds();
        EXPECT_TRUE(SoundsController::controller);
    }
    EXPECT_FALSE(SoundsController::controller);
    // A controller can be registered again afterwards, here in the fixture's own world.
    Make();
    EXPECT_TRUE(SoundsController::controller);
}

}  // namespace
