// The game's one audio service: the title track, one track per pack and the five effects. It
// cross-fades music on screen changes, ducks it under the win and lose jingles and applies the
// player's sound switch by muting sources. It lives for the whole run, reached through `controller`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace Engine

class SoundsController : public Engine::Component {
public:
    // Index of an effect in `sounds`.
    // Refuse: a soft knock for a move or a press the game does not take.
    enum class SoundType { Click = 0, Swipe = 1, Destroy = 2, Win = 3, Lose = 4, Refuse = 5 };
    static constexpr int CountSoundTypes = 6;
    static constexpr int CountPacks = 8;

    // The one live instance; reads as none until the first is created (and once it is gone).
    static Engine::Ref<SoundsController> controller;

    bool isSounds = true;
    bool isMusic = true;
    // Scene data: every music source loops from creation and is heard only through its volume.
    Engine::Ref<Engine::AudioSource> mainMenuMusic;
    std::vector<Engine::Ref<Engine::AudioSource>> gamePacksMusic;  // element pack_id - 1
    std::vector<Engine::Ref<Engine::AudioSource>> sounds;  // element i has SoundType i

    // Plays one effect unless that effect is still playing; Win and Lose duck the music.
    void PlaySound(SoundType type);
    void SwipeToMainBackgroundMusic();
    // packId is zero-based: callers pass the level's pack_id - 1.
    void SwipeToGameBackgroundMusic(int packId);
    void SwitchSounds();
    void SwitchMusic();
    // The sound button on any screen: flips the stored switch and, once the service exists, its
    // music and effects with it.
    static void ToggleStoredSound();
    // Puts the stored music and effects volumes (0 to 100) on every source, as gains beside the
    // fades; the sound switch still mutes on top.
    void ApplyVolumes();
    void MuteSounds(bool force);
    void MuteMusic(bool force);

    // The music source meant to be heard outside a cross-fade.
    Engine::AudioSource* activeBackgroundMusic() const;
    // The clip name ("Sounds/Main", "Sounds/Pack3") of the loudest unmuted music source with a
    // volume above 0, the active one on a tie; empty while nothing is heard.
    std::string AudibleTrack() const;
    // "Click", "Swipe", "Destroy", "Win", "Lose", "Refuse".
    static const char* SoundName(SoundType type);

    // Builds the service object with the game's clips: effects "Sounds/Click" .. "Sounds/Lose",
    // music "Sounds/Main" and "Sounds/Pack1" .. "Sounds/Pack8"; the title track at volume 1, the
    // pack tracks at 0. Awake runs once the object is complete (a second copy removes itself).
    static Engine::GameObject& CreateWithGameSounds(Engine::Transform* parent = nullptr);

protected:
    void Awake() override;
    void Start() override;

private:
    void StartCrossFade(Engine::Ref<Engine::AudioSource> newBackgroundMusic);
    // `takeover`: started over a running fade, from the volumes that fade reached.
    Engine::Routine SwipeBackgroundMusic(Engine::Ref<Engine::AudioSource> newBackgroundMusic, bool takeover);
    Engine::Routine MusicVolumeOff();
    Engine::Routine MusicVolumeOn(float waitSecond);

    std::vector<Engine::AudioSource*> MusicSources() const;

    Engine::Ref<Engine::AudioSource> _activeBackgroundMusic;
    bool fading_ = false;
    Engine::RoutineId fadeRoutine_ = 0;
    Engine::Ref<Engine::AudioSource> fadeTarget_;
};
