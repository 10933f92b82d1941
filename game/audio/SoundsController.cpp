// The audio service's operations and its three ramps. Ramps step by 0.05 every 0.02 s on the
// controller's routines: one step per frame at the game's 40 frames per second.
#include "game/audio/SoundsController.h"

#include <array>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/progress/LoadSaveManager.h"
#include "game/progress/PlayerSettings.h"

using Engine::AudioSource;
using Engine::Ref;

// Awake fills this reference, and the static callers go through it, so code that runs before the
// first controller must test it first.
Ref<SoundsController> SoundsController::controller;

namespace {

// A full ramp from 0 to 1 takes about twenty steps, or 0.4 s of waits. A cross-fade runs two such
// ramps one after the other, about 0.8 s.
constexpr float RampStep = 0.05f;
constexpr float RampWait = 0.02f;
constexpr float DuckVolume = 0.5f;

// The order must follow SoundType, because the enum value is used as the index here and in
// `sounds`. Each name is also the object name and the end of the clip path in
// CreateWithGameSounds.
constexpr std::array<const char*, SoundsController::CountSoundTypes> EffectNames = {"Click", "Swipe", "Destroy", "Win",
                                                                                    "Lose", "Refuse"};

}  // namespace

const char* SoundsController::SoundName(SoundType type) {
    // A negative value turns into a huge index here, so the one upper bound check catches both
    // ends.
    auto i = static_cast<std::size_t>(type);
    return i < EffectNames.size() ? EffectNames[i] : "?";
}

void SoundsController::Awake() {
    // A live controller keeps its place and the newcomer destroys its own object before it touches
    // shared state. One that is already being destroyed does not count, so a replacement can take
    // over.
    if (controller && controller.Get() != this && !controller->IsDestroying()) {
        world().Destroy(&gameObject());
        return;
    }
    _activeBackgroundMusic = mainMenuMusic;
    controller = this;
    // The stored value is inverted: 0 means sound on. One value drives both flags.
    int stored = LoadSaveManager::GetInstance().isSounds();
    isMusic = stored == 0;
    isSounds = stored == 0;
    // Passing false mutes by the flags just read rather than by force, so the sources agree with
    // the stored switch from the start.
    MuteSounds(false);
    MuteMusic(false);
    ApplyVolumes();
}

void SoundsController::ApplyVolumes() {
    // The cast comes before the division, or whole-number division could cut the fraction off. A
    // setting at half of MaxVolume gives a gain of 0.5.
    const float music = static_cast<float>(PlayerSettings::MusicVolume()) / PlayerSettings::MaxVolume;
    const float effects = static_cast<float>(PlayerSettings::EffectsVolume()) / PlayerSettings::MaxVolume;
    // Gain is set apart from volume because the ramps below write volume; a settings change in the
    // middle of a fade leaves the fade's progress alone.
    for (AudioSource* s : MusicSources()) s->SetGain(music);
    for (auto& effect : sounds)
        if (effect) effect->SetGain(effects);
}

void SoundsController::Start() { gameObject().DontDestroyOnLoad(); }

void SoundsController::PlaySound(SoundType type) {
    auto index = static_cast<std::size_t>(type);
    if (index >= sounds.size()) {
        // Scene data without the five effects; tests that build a bare controller get here too.
        Engine::Log::Error("SoundsController: no effect for sound type " + std::to_string(static_cast<int>(type)));
        return;
    }
    AudioSource* effect = sounds[index].Get();
    // An effect still playing is not restarted, which also keeps a repeated Win or Lose from
    // starting a second pair of ducking routines.
    if (effect == nullptr || effect->isPlaying()) return;
    effect->Play();
    if (type == SoundType::Win || type == SoundType::Lose) {
        float waitSecond = effect->clip != nullptr ? effect->clip->length() : Engine::AudioClip::DefaultLength;
        // Both routines start now, but the second first sleeps for the length of the jingle. The
        // music drops at once and rises when the clip is over.
        StartCoroutine(MusicVolumeOff());
        StartCoroutine(MusicVolumeOn(waitSecond));
    }
}

void SoundsController::SwipeToMainBackgroundMusic() { StartCrossFade(mainMenuMusic); }

void SoundsController::SwipeToGameBackgroundMusic(int packId) {
    // The negative test comes before the cast to an unsigned index. Valid values run from 0 to the
    // number of pack tracks less one.
    if (packId < 0 || static_cast<std::size_t>(packId) >= gamePacksMusic.size()) {
        Engine::Log::Error("SoundsController: no music for pack index " + std::to_string(packId));
        return;
    }
    StartCrossFade(gamePacksMusic[static_cast<std::size_t>(packId)]);
}

void SoundsController::SwitchSounds() {
    isSounds = !isSounds;
    MuteSounds(false);
}

void SoundsController::ToggleStoredSound() {
    LoadSaveManager& store = LoadSaveManager::GetInstance();
    // 0 becomes 1, and a stored value other than 0 goes back to 0.
    store.SetIsSounds(store.isSounds() == 0 ? 1 : 0);
    // Without a controller the stored value is enough, since Awake reads it later. With one, its
    // flags are flipped rather than read again, so they have to agree with the store beforehand.
    if (SoundsController* s = controller.Get()) {
        s->SwitchMusic();
        s->SwitchSounds();
    }
}

void SoundsController::SwitchMusic() {
    isMusic = !isMusic;
    MuteMusic(false);
}

void SoundsController::MuteSounds(bool force) {
    // With force the flag is ignored; a later call without force brings back what the flag says.
    for (auto& effect : sounds)
        if (effect) effect->SetMute(force || !isSounds);
}

void SoundsController::MuteMusic(bool force) {
    if (mainMenuMusic) mainMenuMusic->SetMute(force || !isMusic);
    for (auto& track : gamePacksMusic)
        if (track) track->SetMute(force || !isMusic);
}

AudioSource* SoundsController::activeBackgroundMusic() const { return _activeBackgroundMusic.Get(); }

std::string SoundsController::AudibleTrack() const {
    const AudioSource* best = nullptr;
    auto consider = [&](const AudioSource* s) {
        if (s == nullptr || s->mute() || s->volume() <= 0 || s->gain() <= 0 || !s->isPlaying() || s->clip == nullptr)
            return;
        // The comparison is strict and the active track is considered first, so it wins a tie.
        // With tracks at 0.3 and 0.6 the second is named. Gain can rule a track out but does not
        // rank it.
        if (best == nullptr || s->volume() > best->volume()) best = s;
    };
    consider(_activeBackgroundMusic.Get());
    consider(mainMenuMusic.Get());
    for (auto& track : gamePacksMusic) consider(track.Get());
    return best != nullptr ? best->clip->name() : std::string();
}

std::vector<AudioSource*> SoundsController::MusicSources() const {
    // The list is built anew on each call and leaves out empty references. The fade asks for it
    // again after each wait, so it holds no raw pointers across a suspension.
    std::vector<AudioSource*> out;
    if (mainMenuMusic) out.push_back(mainMenuMusic.Get());
    for (auto& track : gamePacksMusic)
        if (track) out.push_back(track.Get());
    return out;
}

void SoundsController::StartCrossFade(Ref<AudioSource> newBackgroundMusic) {
    if (!newBackgroundMusic) return;
    bool takeover = false;
    if (fading_) {
        // A fade already heads for this track: asking again changes nothing.
        if (newBackgroundMusic == fadeTarget_) return;
        // Another destination: this fade takes over from the volumes reached so far, so that the
        // last request always decides what is heard.
        StopCoroutine(fadeRoutine_);
        takeover = true;
    }
    // These are set before the start because the routine may finish inside StartCoroutine and
    // clear `fading_`. The id is kept only while there is still a fade to stop.
    fading_ = true;
    fadeTarget_ = newBackgroundMusic;
    Engine::RoutineId id = StartCoroutine(SwipeBackgroundMusic(newBackgroundMusic, takeover));
    if (fading_) fadeRoutine_ = id;
}

Engine::Routine SoundsController::SwipeBackgroundMusic(Ref<AudioSource> newBackgroundMusic, bool takeover) {
    AudioSource* next = newBackgroundMusic.Get();
    // In a takeover the target may be the active track itself: going back to the title halfway
    // through a fade to a pack must still raise the title again.
    if (next == nullptr || (!takeover && newBackgroundMusic == _activeBackgroundMusic)) {
        fading_ = false;
        co_return;
    }
    if (!takeover) {
        if (AudioSource* active = _activeBackgroundMusic.Get()) active->SetVolume(1);
        next->SetVolume(0);
    }
    // Fade out whatever else is heard; outside a takeover that is the active track alone.
    for (;;) {
        bool anyHeard = false;
        for (AudioSource* s : MusicSources()) {
            // The target is left out, so in a takeover it keeps the volume it had reached. The
            // other tracks sink together, one step per pass.
            if (s == newBackgroundMusic.Get() || s->volume() <= 0) continue;
            anyHeard = true;
            s->SetVolume(s->volume() - RampStep);  // clamps at 0
        }
        if (!anyHeard) break;
        co_await Engine::WaitForSeconds{RampWait};
    }
    for (;;) {
        // The reference is read again after each wait, as the source may be gone by then. Leaving
        // the loop early still reaches the lines that end the fade.
        AudioSource* s = newBackgroundMusic.Get();
        if (s == nullptr) break;
        if (s->volume() >= 1) {
            s->SetVolume(1);
            break;
        }
        s->SetVolume(s->volume() + RampStep);  // clamps at 1
        co_await Engine::WaitForSeconds{RampWait};
    }
    // Until this point the old track counts as active, so a request in mid-fade is compared with
    // `fadeTarget_` instead.
    _activeBackgroundMusic = newBackgroundMusic;
    fading_ = false;
}

Engine::Routine SoundsController::MusicVolumeOff() {
    for (;;) {
        // Reading the active track on every step lets the ramp follow a change of track. From 1
        // down to 0.5 takes about ten steps, and the last one sets the exact value.
        AudioSource* active = _activeBackgroundMusic.Get();
        if (active == nullptr) co_return;
        if (active->volume() <= DuckVolume) {
            active->SetVolume(DuckVolume);
            co_return;
        }
        active->SetVolume(active->volume() - RampStep);
        co_await Engine::WaitForSeconds{RampWait};
    }
}

Engine::Routine SoundsController::MusicVolumeOn(float waitSecond) {
    co_await Engine::WaitForSeconds{waitSecond};
    for (;;) {
        AudioSource* active = _activeBackgroundMusic.Get();
        if (active == nullptr) co_return;
        if (active->volume() >= 1) {
            active->SetVolume(1);
            co_return;
        }
        active->SetVolume(active->volume() + RampStep);
        co_await Engine::WaitForSeconds{RampWait};
    }
}

Engine::GameObject& SoundsController::CreateWithGameSounds(Engine::Transform* parent) {
    Engine::World& world = Engine::CurrentWorld();
    // The batch holds Awake back until the sources are in place; otherwise it would take an empty
    // title track and mute nothing.
    world.BeginBatch();
    Engine::GameObject& root = Engine::GameObject::Create("SoundsController", parent);
    auto& sc = root.AddComponent<SoundsController>();
    auto source = [&](const std::string& objectName, bool music, float volume) -> Ref<AudioSource> {
        Engine::GameObject& holder = Engine::GameObject::Create(objectName, &root.transform());
        auto& s = holder.AddComponent<AudioSource>();
        s.clip = Engine::AudioClip::Load("Sounds/" + objectName);
        // Music loops and starts by itself, silent or not, so a cross-fade needs to move volumes
        // only. Effects wait for PlaySound.
        s.loop = music;
        s.playOnAwake = music;
        s.SetVolume(volume);
        return Ref<AudioSource>(&s);
    };
    sc.mainMenuMusic = source("Main", true, 1);
    // Pack1 lands in element 0, which is why callers pass the pack number less one.
    for (int pack = 1; pack <= CountPacks; ++pack)
        sc.gamePacksMusic.push_back(source("Pack" + std::to_string(pack), true, 0));
    for (const char* name : EffectNames) sc.sounds.push_back(source(name, false, 1));
    world.EndBatch();
    return root;
}
