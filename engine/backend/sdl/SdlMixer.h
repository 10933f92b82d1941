// The mixer on SDL_mixer. Effects are Mix_Chunks, each on a channel of its own; music (a clip
// whose file is Ogg Vorbis) is streamed: decoded a little ahead of the sound card through SDL_mixer's
// music hook, never whole, several streams mixed by their own volumes, so that any number of
// looping tracks can play at once and be heard only through their volume, which is how the game
// cross-fades. A loop streams only while it is heard: unheard (volume 0 or muted, as the music of
// every pack but one) it runs on the wall clock alone and holds no decoder, and when heard again
// it starts where its timeline has reached, seamless round its loop points. Effect samples are
// loaded on a clip's first audible play and kept (a file already in the device's format is mapped
// rather than read). With no audio device the mixer runs silent, keeping the same voice timelines
// on the wall clock, after one warning.
#pragma once

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Mixer.h"

struct Mix_Chunk;
struct SDL_mutex;

namespace Engine {

class Resources;

class SdlMixer : public Mixer {
public:
    struct Options {
        // The music is written at 22050 Hz mono, so a device in that format streams it without
        // resampling. Effects lose only what lies above 11 kHz.
        int frequency = 22050;
        int outputChannels = 1;
        // Frames per device buffer: 512 is 23 ms at 22050 Hz, short enough for effects to feel
        // immediate and long enough not to underrun on a busy software renderer.
        int bufferFrames = 512;
        int channels = 32;  // mixing channels for the effects; music streams beside them
    };

    explicit SdlMixer(const Resources& resources);
    SdlMixer(const Resources& resources, Options options);
    // Closes the device, unless ReleaseForExit has run.
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    // True when no audio device could be opened.
    bool silent() const { return !open_; }
    // True once the clip's samples are decoded whole (an effect, on its first audible play);
    // never for streamed music.
    bool decoded(std::string_view name) const;
    // The voice's stream volume (0 to MIX_MAX_VOLUME) while it streams; -1 while it holds no
    // decoder (an effect, a loop not heard, a stopped voice).
    int streamLevel(VoiceId voice) const;
    // Decoders open now: one per music voice that is heard.
    int streams() const;

    // For quitting: halts every voice and frees the samples, but leaves the device open for the
    // process exit to reclaim. Closing it makes SDL join its audio thread, which took about
    // 60 ms on the dummy driver, all of it spent after the player asked to quit. The app must
    // then not shut SDL's audio down either (quit the other subsystems only).
    void ReleaseForExit();

    std::shared_ptr<AudioClip> LoadClip(std::string_view name) override;
    VoiceId Play(const AudioClip& clip, float volume, bool mute, bool loop) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMute(VoiceId voice, bool mute) override;
    bool IsPlaying(VoiceId voice) const override;
    float Position(VoiceId voice) const override;

private:
    struct Clip {
        std::shared_ptr<AudioClip> clip;
        std::filesystem::path file;  // empty: nothing to decode (refused name, missing file)
        bool streamed = false;  // Ogg Vorbis: decoded as it plays, never kept
        Mix_Chunk* chunk = nullptr;
        // A file already in the device's format is mapped, not read: its samples come in from the
        // file as they are played. `chunk` then points into the mapping.
        void* mapping = nullptr;
        std::size_t mappingBytes = 0;
        bool decodeTried = false;
        unsigned turn = 0;  // bytes the kept samples are turned by (a loop joined in mid-way)
    };
    // A voice that must start elsewhere than the kept samples do while they are being mixed.
    struct TurnedChunk;
    struct TurnedChunkFree {
        void operator()(TurnedChunk* c) const;
    };
    // A decoder feeding the music hook; the hook's thread reads it under streamLock_.
    struct Stream;
    struct StreamFree {
        void operator()(Stream* s) const;
    };
    struct Voice {
        std::unique_ptr<Stream, StreamFree> stream;  // streamed clips while heard
        int channel = -1;  // -1: silent (no device, no samples, not yet heard) or the channel was reused
        Clip* clip = nullptr;
        bool waiting = false;  // a loop started unheard: it takes a channel when first heard
        std::unique_ptr<TurnedChunk, TurnedChunkFree> turned;
        bool loop = false;
        bool stopped = false;
        bool paused = false;
        float volume = 1;
        bool mute = false;
        unsigned long long startMs = 0;
        unsigned long long lengthMs = 0;
        unsigned long long pausedAtMs = 0;
        unsigned long long pausedTotalMs = 0;
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    int FreeChannel() const;
    void ApplyVolume(const Voice& v);
    unsigned long long PlayedMs(const Voice& v) const;
    void FreeChunks();
    Mix_Chunk* Decode(Clip& c);
    Mix_Chunk* Map(Clip& c);
    // Copies mapped samples into memory of their own, so that they can be turned in place.
    bool Own(Clip& c);
    static void Free(Clip& c);
    // Gives the voice a channel and starts its samples from their beginning, or where its
    // timeline stands when it joins in.
    void Start(VoiceId id, Voice& v, bool joining);
    void StartIfHeard(VoiceId id, Voice& v);
    // Whether a channel is mixing the clip's kept samples.
    bool Mixing(const Clip& c) const;
    void StartStream(Voice& v);
    void DropStream(Voice& v);
    // Streams a music voice while it is heard and drops its decoder while it is not.
    void FollowHearing(Voice& v);
    static void MixStreams(void* self, unsigned char* out, int bytes);

    const Resources& resources_;
    Options options_;
    bool open_ = false;
    bool ownsAudioSubsystem_ = false;
    bool released_ = false;
    bool warnedNoChannel_ = false;
    std::map<std::string, Clip, std::less<>> clips_;
    std::map<VoiceId, Voice> voices_;
    std::vector<VoiceId> channelVoice_;  // the voice that last started on each channel
    SDL_mutex* streamLock_ = nullptr;
    std::list<Stream*> streams_;  // what the music hook mixes; owned by their voices
    int deviceFrequency_ = 0, deviceChannels_ = 0;
    unsigned short deviceFormat_ = 0;
    VoiceId nextVoice_ = 1;
    long long nextClip_ = 1;
};

}  // namespace Engine
