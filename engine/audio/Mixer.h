// The runtime's mixer interface: the SDL_mixer backend plays through the sound card, the headless
// one simulates playback on the virtual clock. Voices are numbered; a voice that has ended or was
// stopped stays a valid number that simply no longer plays.
#pragma once

#include <memory>
#include <string_view>

namespace Engine {

class AudioClip;

using VoiceId = long long;  // 0 is no voice

class Mixer {
public:
    virtual ~Mixer() = default;

    // "Sounds/Click" loads assets/Sounds/Click.wav. The same name gives the same clip. A missing
    // or unreadable file gives a clip of AudioClip::DefaultLength without samples, and a warning.
    virtual std::shared_ptr<AudioClip> LoadClip(std::string_view name) = 0;

    // Starts the clip from its beginning on a new voice; volume 0 to 1. A muted voice plays
    // silently and still counts as playing. 0 when nothing could be started.
    virtual VoiceId Play(const AudioClip& clip, float volume, bool mute, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetMute(VoiceId voice, bool mute) = 0;
    // Started, not stopped, not paused, and (looping or not yet at its end).
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Seconds into the clip (wrapped for loops); 0 for an unknown voice.
    virtual float Position(VoiceId voice) const = 0;
};

}  // namespace Engine
