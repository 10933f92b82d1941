// A component that plays one clip through the runtime's mixer, with its own volume, mute flag and
// loop flag. Volume and mute are independent: the mixer hears volume x (not mute).
#pragma once

#include <memory>

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioClip;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    // Starts the clip when the component is enabled (first time and after every re-enable).
    bool playOnAwake = true;

    float volume() const { return volume_; }
    // Clamped to 0..1, applied at once to a voice that plays.
    void SetVolume(float volume);
    // A second factor on the volume, kept apart from it: the player's volume setting, while the
    // volume itself carries fades. The mixer hears volume x gain.
    float gain() const { return gain_; }
    void SetGain(float gain);
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    // Restarts the clip from its beginning (an earlier voice of this source stops).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    // The mixer's voice of the latest Play, 0 before any.
    VoiceId voice() const { return voice_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Mixer* mixer_ = nullptr;  // the mixer that plays voice_
    VoiceId voice_ = 0;
    float volume_ = 1;
    float gain_ = 1;
    bool mute_ = false;
};

}  // namespace Engine
