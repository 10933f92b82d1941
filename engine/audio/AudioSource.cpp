// AudioSource keeps its own volume and mute flag and pushes them to its voice; without a mixer
// in the runtime it stays silent and never counts as playing.
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Runtime.h"

namespace Engine {

// The clamped value is kept even when no voice exists, and the next Play uses it. With gain 0.5,
// SetVolume(1.5) stores 1 and sends 0.5.
void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    if (mixer_ != nullptr && voice_ != 0) mixer_->SetVolume(voice_, volume_ * gain_);
}

void AudioSource::SetGain(float gain) {
    gain_ = std::clamp(gain, 0.f, 1.f);
    if (mixer_ != nullptr && voice_ != 0) mixer_->SetVolume(voice_, volume_ * gain_);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (mixer_ != nullptr && voice_ != 0) mixer_->SetMute(voice_, mute_);
}

// Stop must come first, while mixer_ still names the mixer that owns the old voice. It also zeroes
// voice_, so the early return below leaves the source silent.
void AudioSource::Play() {
    Stop();
    Runtime* rt = Runtime::TryCurrent();
    mixer_ = rt != nullptr ? rt->mixer : nullptr;
    if (mixer_ == nullptr || clip == nullptr) return;
    voice_ = mixer_->Play(*clip, volume_ * gain_, mute_, loop);
}

// Clearing voice_ makes a second call harmless, as when OnDisable is followed by OnDestroy.
void AudioSource::Stop() {
    if (mixer_ != nullptr && voice_ != 0) mixer_->Stop(voice_);
    voice_ = 0;
}

// Keeps voice_, so UnPause can resume the same voice.
void AudioSource::Pause() {
    if (mixer_ != nullptr && voice_ != 0) mixer_->Pause(voice_);
}

void AudioSource::UnPause() {
    if (mixer_ != nullptr && voice_ != 0) mixer_->Resume(voice_);
}

bool AudioSource::isPlaying() const { return mixer_ != nullptr && voice_ != 0 && mixer_->IsPlaying(voice_); }

float AudioSource::time() const { return mixer_ != nullptr && voice_ != 0 ? mixer_->Position(voice_) : 0.f; }

// Runs Play, so re-enabling starts from the beginning.
void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace Engine
