// SDL_mixer behind the runtime's mixer interface. A voice remembers its channel and the channel
// remembers its latest voice, so a stale voice never touches a channel reused by a newer one.
// Positions are kept from SDL's millisecond clock, since SDL_mixer reports none for chunks.
// Decoding waits for a clip's first audible play: at start the game asks for every music track
// and effect, and only the menu music is heard. Streams are decoded on SDL's audio thread, in the
// music hook, a buffer at a time; the main thread only adds and removes them, under streamLock_.
#include "engine/backend/sdl/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/OggInfo.h"
#include "engine/audio/OggStream.h"
#include "engine/audio/WavInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace Engine {

struct SdlMixer::TurnedChunk {
    std::vector<Uint8> bytes;
    Mix_Chunk chunk{};
};

void SdlMixer::TurnedChunkFree::operator()(TurnedChunk* c) const { delete c; }

struct SdlMixer::Stream {
    std::unique_ptr<OggStream> decoder;
    bool loop = false;
    bool ended = false;
    SDL_AudioStream* convert = nullptr;  // file format to device format
    std::atomic<int> level{0};
    std::vector<float> frames;
    std::vector<Uint8> out;

    ~Stream() {
        if (convert != nullptr) SDL_FreeAudioStream(convert);
    }

    // Decodes until `bytes` of device samples wait.
    void Fill(int bytes) {
        const int channels = decoder->info().channels;
        frames.resize(static_cast<std::size_t>(1024 * channels));
        while (!ended && SDL_AudioStreamAvailable(convert) < bytes) {
            const long n = decoder->Read(frames.data(), 1024, loop);
            if (n <= 0) {
                ended = true;
                SDL_AudioStreamFlush(convert);
                break;
            }
            SDL_AudioStreamPut(convert, frames.data(),
                               static_cast<int>(n * channels * static_cast<long>(sizeof(float))));
        }
    }
};

void SdlMixer::StreamFree::operator()(Stream* s) const { delete s; }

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
    Mix_QuerySpec(&deviceFrequency_, &deviceFormat_, &deviceChannels_);
    streamLock_ = SDL_CreateMutex();
    if (streamLock_ != nullptr) Mix_HookMusic(&SdlMixer::MixStreams, this);
}

void SdlMixer::MixStreams(void* self, unsigned char* out, int bytes) {
    auto* m = static_cast<SdlMixer*>(self);
    SDL_LockMutex(m->streamLock_);
    for (Stream* s : m->streams_) {
        const int level = s->level.load(std::memory_order_relaxed);
        s->Fill(bytes);
        s->out.resize(static_cast<std::size_t>(bytes));
        const int got = SDL_AudioStreamGet(s->convert, s->out.data(), bytes);
        if (got > 0 && level > 0)
            SDL_MixAudioFormat(out, s->out.data(), m->deviceFormat_, static_cast<Uint32>(got), level);
    }
    SDL_UnlockMutex(m->streamLock_);
}

void SdlMixer::StartStream(Voice& v) {
    if (v.stream || v.clip == nullptr || !v.clip->streamed || streamLock_ == nullptr) return;
    Clip& c = *v.clip;
    auto s = std::unique_ptr<Stream, StreamFree>(new Stream);
    std::string error;
    s->decoder = OggStream::Open(c.file, &error);
    if (!s->decoder) {
        if (!c.decodeTried) Log::Warning("audio clip \"" + c.clip->name() + "\": " + error);
        c.decodeTried = true;
        return;
    }
    const OggInfo& info = s->decoder->info();
    s->convert = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(info.channels), info.sampleRate, deviceFormat_,
                                    static_cast<Uint8>(deviceChannels_), deviceFrequency_);
    if (s->convert == nullptr) return;
    s->loop = v.loop;
    // Join in where the voice's timeline stands.
    const auto played = static_cast<long long>(PlayedMs(v) * static_cast<unsigned long long>(info.sampleRate) / 1000);
    if (!s->decoder->Seek(played, v.loop)) return;  // a one-shot already over
    s->level = v.mute ? 0 : static_cast<int>(std::lround(std::clamp(v.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
    SDL_LockMutex(streamLock_);
    streams_.push_back(s.get());
    SDL_UnlockMutex(streamLock_);
    v.stream = std::move(s);
}

void SdlMixer::DropStream(Voice& v) {
    if (!v.stream) return;
    SDL_LockMutex(streamLock_);
    streams_.remove(v.stream.get());
    SDL_UnlockMutex(streamLock_);
    v.stream.reset();
}

void SdlMixer::FollowHearing(Voice& v) {
    const bool heard = !v.stopped && !v.paused && !v.mute && v.volume > 0;
    if (!heard) {
        DropStream(v);
        v.waiting = !v.stopped;
        return;
    }
    v.waiting = false;
    if (!v.stream) StartStream(v);
    if (v.stream) v.stream->level = static_cast<int>(std::lround(std::clamp(v.volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

int SdlMixer::streamLevel(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v != nullptr && v->stream ? v->stream->level.load() : -1;
}

int SdlMixer::streams() const {
    int n = 0;
    for (const auto& [id, v] : voices_) n += v.stream ? 1 : 0;
    return n;
}

SdlMixer::~SdlMixer() {
    if (!open_) return;
    if (released_) {  // the device is left for the process exit; the hook is gone already
        if (streamLock_ != nullptr) SDL_DestroyMutex(streamLock_);
        return;
    }
    Mix_HaltChannel(-1);
    FreeChunks();
    if (streamLock_ != nullptr) SDL_DestroyMutex(streamLock_);
    Mix_CloseAudio();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixer::ReleaseForExit() {
    if (!open_ || released_) return;
    Mix_HaltChannel(-1);
    FreeChunks();
    for (auto& [id, v] : voices_) v.stopped = true;  // streams end here too, not only channels
    released_ = true;
}

void SdlMixer::FreeChunks() {
    // Every channel is halted by now, so no copy is still being mixed; the hook lets go of the
    // streams before they go.
    Mix_HookMusic(nullptr, nullptr);
    if (streamLock_ != nullptr) {
        SDL_LockMutex(streamLock_);
        streams_.clear();
        SDL_UnlockMutex(streamLock_);
    }
    for (auto& [id, v] : voices_) {
        v.turned.reset();
        v.stream.reset();
    }
    for (auto& [name, c] : clips_) Free(c);
}

void SdlMixer::Free(Clip& c) {
    if (c.chunk != nullptr) Mix_FreeChunk(c.chunk);  // a mapped chunk's samples are not its own
    c.chunk = nullptr;
    if (c.mapping != nullptr) munmap(c.mapping, c.mappingBytes);
    c.mapping = nullptr;
    c.mappingBytes = 0;
}

std::shared_ptr<AudioClip> SdlMixer::LoadClip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.clip;
    Clip c;
    if (open_)
        if (auto path = AudioClip::Find(resources_, name)) c.file = *path;
    float length = 0;
    if (!c.file.empty() && c.file.extension() == ".ogg") {
        // One look at the headers gives both the length and whether the file streams.
        if (auto info = OggInfo::Read(c.file); info && info->Seconds() > 0) {
            c.streamed = true;
            length = static_cast<float>(info->Seconds());
        } else {
            c.file.clear();
        }
    }
    if (length <= 0) length = AudioClip::LengthOf(resources_, name);  // warns when the file is unusable
    c.clip = std::make_shared<AudioClip>(std::string(name), length, c.file.empty() ? 0 : nextClip_++);
    auto clip = c.clip;
    clips_.emplace(std::string(name), std::move(c));
    return clip;
}

bool SdlMixer::decoded(std::string_view name) const {
    auto it = clips_.find(name);
    return it != clips_.end() && it->second.chunk != nullptr;
}

Mix_Chunk* SdlMixer::Decode(Clip& c) {
    if (c.chunk != nullptr || c.decodeTried || c.file.empty() || c.streamed) return c.chunk;
    c.decodeTried = true;
    if (Map(c) != nullptr) return c.chunk;
    c.chunk = Mix_LoadWAV(c.file.string().c_str());
    if (c.chunk == nullptr) Log::Warning("audio clip \"" + c.clip->name() + "\": " + Mix_GetError());
    return c.chunk;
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

Mix_Chunk* SdlMixer::Map(Clip& c) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16LSB) return nullptr;
    auto info = WavInfo::Read(c.file);
    if (!info || info->format != 1 || info->bitsPerSample != 16 || info->channels != channels ||
        info->sampleRate != frequency)
        return nullptr;
    const std::uint64_t bytes = static_cast<std::uint64_t>(info->frames) * static_cast<std::uint64_t>(channels) * 2;
    if (bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
    int fd = open(c.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* mapping = MAP_FAILED;
    std::size_t length = 0;
    if (fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= info->dataOffset + bytes) {
        length = static_cast<std::size_t>(st.st_size);
        mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    close(fd);
    if (mapping == MAP_FAILED) return nullptr;
    // Read ahead into the page cache, so that the mixing thread finds the samples there.
    madvise(mapping, length, MADV_WILLNEED);
    c.chunk = Mix_QuickLoad_RAW(static_cast<Uint8*>(mapping) + info->dataOffset, static_cast<Uint32>(bytes));
    if (c.chunk == nullptr) {
        munmap(mapping, length);
        return nullptr;
    }
    c.mapping = mapping;
    c.mappingBytes = length;
    return c.chunk;
}

bool SdlMixer::Own(Clip& c) {
    if (c.mapping == nullptr) return true;
    auto* bytes = static_cast<Uint8*>(SDL_malloc(c.chunk->alen));
    if (bytes == nullptr) return false;
    std::memcpy(bytes, c.chunk->abuf, c.chunk->alen);
    Mix_Chunk* own = Mix_QuickLoad_RAW(bytes, c.chunk->alen);
    if (own == nullptr) {
        SDL_free(bytes);
        return false;  // the mapped samples stay as they were
    }
    own->allocated = 1;  // Mix_FreeChunk frees the copy with the chunk
    own->volume = c.chunk->volume;
    Free(c);
    c.chunk = own;
    return true;
}

void SdlMixer::Start(VoiceId id, Voice& v, bool joining) {
    if (v.clip != nullptr && v.clip->streamed) {
        if (open_) FollowHearing(v);
        return;
    }
    v.waiting = false;
    Mix_Chunk* chunk = open_ && v.clip != nullptr ? Decode(*v.clip) : nullptr;
    if (chunk == nullptr) return;
    int ch = FreeChannel();
    if (ch < 0) {
        if (!warnedNoChannel_) {
            warnedNoChannel_ = true;
            Log::Warning("audio: all " + std::to_string(channelVoice_.size()) + " channels busy; \"" +
                         v.clip->clip->name() + "\" plays silently");
        }
        return;
    }
    // A loop heard only now starts where its timeline stands: its samples turned to begin there,
    // so that it still wraps seamlessly. The kept samples are turned in place when no channel is
    // mixing them (a clip decoded just now never is); else the voice gets a turned copy.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0 && frequency > 0 && channels > 0) {
        Clip& c = *v.clip;
        Uint32 frame = static_cast<Uint32>(channels) * (SDL_AUDIO_BITSIZE(format) / 8);
        Uint32 whole = chunk->alen - chunk->alen % frame;
        Uint32 want = 0;
        if (joining && v.loop && whole > 0) {
            auto frames = PlayedMs(v) * static_cast<unsigned long long>(frequency) / 1000;
            want = static_cast<Uint32>(frames * frame % whole);
        }
        Uint32 by = whole > 0 ? (want + whole - c.turn) % whole : 0;
        if (by != 0 && !Mixing(c) && Own(c)) {
            chunk = c.chunk;
            std::rotate(chunk->abuf, chunk->abuf + by, chunk->abuf + whole);
            c.turn = want;
        } else if (by != 0) {
            v.turned.reset(new TurnedChunk);
            v.turned->bytes.resize(whole);
            std::memcpy(v.turned->bytes.data(), chunk->abuf + by, whole - by);
            std::memcpy(v.turned->bytes.data() + (whole - by), chunk->abuf, by);
            v.turned->chunk.allocated = 0;
            v.turned->chunk.abuf = v.turned->bytes.data();
            v.turned->chunk.alen = whole;
            v.turned->chunk.volume = chunk->volume;
            chunk = &v.turned->chunk;
        }
    }
    v.channel = ch;
    ApplyVolume(v);  // before it starts, so a quiet voice never begins loud
    if (Mix_PlayChannel(ch, chunk, v.loop ? -1 : 0) < 0) {
        Log::Warning("audio clip \"" + v.clip->clip->name() + "\": " + Mix_GetError());
        v.channel = -1;
        v.turned.reset();
    } else {
        channelVoice_[static_cast<std::size_t>(ch)] = id;
    }
}

bool SdlMixer::Mixing(const Clip& c) const {
    for (const auto& [id, v] : voices_)
        if (v.clip == &c && !v.turned && v.channel >= 0 && channelVoice_[static_cast<std::size_t>(v.channel)] == id &&
            Mix_Playing(v.channel) != 0)
            return true;
    return false;
}

void SdlMixer::StartIfHeard(VoiceId id, Voice& v) {
    if (v.clip != nullptr && v.clip->streamed) {
        if (open_) FollowHearing(v);
        return;
    }
    if (v.waiting && !v.stopped && !v.paused && !v.mute && v.volume > 0) Start(id, v, true);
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
    v.clip = it != clips_.end() ? &it->second : nullptr;
    v.loop = loop;
    v.volume = std::clamp(volume, 0.f, 1.f);
    v.mute = mute;
    v.startMs = SDL_GetTicks64();
    v.lengthMs = static_cast<unsigned long long>(std::max(1.0, std::round(static_cast<double>(clip.length()) * 1000)));
    VoiceId id = nextVoice_++;
    Voice& placed = voices_[id] = std::move(v);
    if (placed.clip != nullptr && placed.clip->streamed)
        StartIfHeard(id, placed);
    else if (!loop || (!placed.mute && placed.volume > 0))
        Start(id, placed, false);
    else
        placed.waiting = true;  // an unheard loop waits on the wall clock
    // Forget finished one-shots so the table stays small over a long session.
    for (auto at = voices_.begin(); at != voices_.end();) {
        Voice& old = at->second;
        if (at->first == id || old.loop || !(old.stopped || PlayedMs(old) >= old.lengthMs + 1000)) {
            ++at;
            continue;
        }
        // A copy must not be freed while its channel might still mix it.
        if (old.turned && old.channel >= 0 && channelVoice_[static_cast<std::size_t>(old.channel)] == at->first)
            Mix_HaltChannel(old.channel);
        DropStream(old);
        at = voices_.erase(at);
    }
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
    DropStream(*v);
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) Mix_HaltChannel(v->channel);
    v->turned.reset();  // halted, or its channel went to a newer voice: the copy is no longer mixed
}

void SdlMixer::Pause(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped || v->paused || !IsPlaying(voice)) return;
    v->paused = true;
    v->pausedAtMs = SDL_GetTicks64();
    if (v->channel >= 0) Mix_Pause(v->channel);
    StartIfHeard(voice, *v);  // a stream lets its decoder go
}

void SdlMixer::Resume(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped || !v->paused) return;
    v->paused = false;
    v->pausedTotalMs += SDL_GetTicks64() - v->pausedAtMs;
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) Mix_Resume(v->channel);
    StartIfHeard(voice, *v);
}

void SdlMixer::SetVolume(VoiceId voice, float volume) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    v->volume = std::clamp(volume, 0.f, 1.f);
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) ApplyVolume(*v);
    StartIfHeard(voice, *v);
}

void SdlMixer::SetMute(VoiceId voice, bool mute) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    v->mute = mute;
    if (v->channel >= 0 && channelVoice_[static_cast<std::size_t>(v->channel)] == voice) ApplyVolume(*v);
    StartIfHeard(voice, *v);
}

}  // namespace Engine
