// SDL_mixer behind the runtime's mixer interface. A voice remembers its channel and the channel
// remembers its latest voice, so a stale voice never touches a channel reused by a newer one.
// Positions are kept from SDL's millisecond clock, since SDL_mixer reports none for chunks.
#include "engine/backend/sdl/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace Engine {

SdlMixer::SdlMixer(const Resources& resources) : SdlMixer(resources, Options{}) {}

SdlMixer::SdlMixer(const Resources& resources, Options options) : resources_(resources), options_(options) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("audio: no sound system (") + SDL_GetError() + "); the game runs silent");
            return;
        }
        ownsAudioSubsystem_ = true;
    }
    if (Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, options_.outputChannels, options_.bufferFrames) != 0) {
        Log::Warning(std::string("audio: no sound device (") + Mix_GetError() + "); the game runs silent");
        if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSubsystem_ = false;
        return;
    }
    open_ = true;
    int channels = Mix_AllocateChannels(options_.channels);
    channelVoice_.assign(static_cast<std::size_t>(std::max(0, channels)), 0);
}

SdlMixer::~SdlMixer() {
    if (!open_) return;
    if (released_) return;  // left for the process exit
    Mix_HaltChannel(-1);
    FreeChunks();
    Mix_CloseAudio();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixer::ReleaseForExit() {
    if (!open_ || released_) return;
    Mix_HaltChannel(-1);
    FreeChunks();
    released_ = true;
}

void SdlMixer::FreeChunks() {
    for (auto& [name, c] : clips_)
        if (c.chunk != nullptr) {
            Mix_FreeChunk(c.chunk);
            c.chunk = nullptr;
        }
}

std::shared_ptr<AudioClip> SdlMixer::LoadClip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.clip;
    Clip c;
    std::string reason = Resources::Validate(name);
    std::string file = AudioClip::FileName(name);
    if (open_ && reason.empty()) {
        if (auto path = resources_.Resolve(file)) {
            c.chunk = Mix_LoadWAV(path->string().c_str());
            if (c.chunk == nullptr) Log::Warning("audio clip \"" + std::string(name) + "\": " + Mix_GetError());
        }
    }
    float length = 0;
    if (c.chunk != nullptr) {
        // The chunk is converted to the device format: its bytes over the bytes per second.
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0 && channels > 0) {
            double bytesPerSecond = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
            length = static_cast<float>(c.chunk->alen / bytesPerSecond);
        }
    }
    if (length <= 0) length = AudioClip::LengthOf(resources_, name);  // warns when the file is unusable
    c.clip = std::make_shared<AudioClip>(std::string(name), length, c.chunk != nullptr ? nextClip_++ : 0);
    auto clip = c.clip;
    clips_.emplace(std::string(name), std::move(c));
    return clip;
}

SdlMixer::Voice* SdlMixer::Find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it != voices_.end() ? &it->second : nullptr;
}

const SdlMixer::Voice* SdlMixer::Find(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() ? &it->second : nullptr;
}

int SdlMixer::FreeChannel() const {
    for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (Mix_Playing(static_cast<int>(ch)) == 0) return static_cast<int>(ch);
    return -1;
}

void SdlMixer::ApplyVolume(const Voice& v) {
    if (v.channel < 0) return;
    int level = v.mute ? 0 : static_cast<int>(std::lround(std::clamp(v.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    Mix_Volume(v.channel, level);
}

VoiceId SdlMixer::Play(const AudioClip& clip, float volume, bool mute, bool loop) {
    if (released_) return 0;
    // Clips made without this mixer (before it existed) are loaded here by name.
    auto it = clips_.find(clip.name());
    if (it == clips_.end()) {
        LoadClip(clip.name());
        it = clips_.find(clip.name());
    }
    Voice v;
    v.loop = loop;
    v.volume = std::clamp(volume, 0.f, 1.f);
    v.mute = mute;
    v.startMs = SDL_GetTicks64();
    v.lengthMs = static_cast<unsigned long long>(std::max(1.0, std::round(static_cast<double>(clip.length()) * 1000)));
    VoiceId id = nextVoice_++;
    Mix_Chunk* chunk = it != clips_.end() ? it->second.chunk : nullptr;
    if (open_ && chunk != nullptr) {
        int ch = FreeChannel();
        if (ch >= 0) {
            v.channel = ch;
            ApplyVolume(v);  // before it starts, so a quiet voice never begins loud
            if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
                Log::Warning("audio clip \"" + clip.name() + "\": " + Mix_GetError());
                v.channel = -1;
            } else {
                channelVoice_[static_cast<std::size_t>(ch)] = id;
            }
        } else if (!warnedNoChannel_) {
            warnedNoChannel_ = true;
            Log::Warning("audio: all " + std::to_string(channelVoice_.size()) + " channels busy; \"" + clip.name() +
                         "\" plays silently");
        }
    }
    voices_[id] = v;
    // Forget finished one-shots so the table stays small over a long session.
    std::erase_if(voices_, [&](const auto& entry) {
        const Voice& old = entry.second;
        return entry.first != id && !old.loop && (old.stopped || PlayedMs(old) >= old.lengthMs + 1000);
    });
    return id;
}

bool SdlMixer::IsPlaying(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (v == nullptr || v->stopped || v->paused) return false;
    if (v->channel >= 0) {
        if (channelVoice_[static_cast<std::size_t>(v->channel)] != voice) return false;
        return Mix_Playing(v->channel) != 0;
    }
    return v->loop || PlayedMs(*v) < v->lengthMs;
}

unsigned long long SdlMixer::PlayedMs(const Voice& v) const {
    unsigned long long end = v.paused ? v.pausedAtMs : SDL_GetTicks64();
    return end - v.startMs - v.pausedTotalMs;
}

float SdlMixer::Position(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (v == nullptr) return 0;
    unsigned long long played = PlayedMs(*v);
    played = v->loop ? played % v->lengthMs : std::min(played, v->lengthMs);
    return static_cast<float>(played) / 1000.f;
}

void SdlMixer::Stop(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped) return;
    v->stopped = true;
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) Mix_HaltChannel(v->channel);
}

void SdlMixer::Pause(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped || v->paused || !IsPlaying(voice)) return;
    v->paused = true;
    v->pausedAtMs = SDL_GetTicks64();
    if (v->channel >= 0) Mix_Pause(v->channel);
}

void SdlMixer::Resume(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped || !v->paused) return;
    v->paused = false;
    v->pausedTotalMs += SDL_GetTicks64() - v->pausedAtMs;
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) Mix_Resume(v->channel);
}

void SdlMixer::SetVolume(VoiceId voice, float volume) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    v->volume = std::clamp(volume, 0.f, 1.f);
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) ApplyVolume(*v);
}

void SdlMixer::SetMute(VoiceId voice, bool mute) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    v->mute = mute;
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) ApplyVolume(*v);
}

}  // namespace Engine
