// A mixer without a sound card, on the world's virtual clock: it reads the world's time on every
// call, so nothing needs stepping and the same frames give the same answers. It records every
// start, stop, pause and volume or mute change with its time and frame, so tests and scenario
// dumps can read what played, when, and how loud.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Mixer.h"

namespace Engine {

class Resources;
class World;

class HeadlessMixer : public Mixer {
public:
    enum class EventKind { Play, Stop, Pause, Resume, Volume, Mute };
    struct Event {
        EventKind kind;
        VoiceId voice;
        std::string clip;
        long long frame;
        double time;
        float volume;  // the voice's volume and mute flag after the event
        bool mute;
    };
    struct Voice {
        VoiceId id = 0;
        std::string clip;
        bool loop = false;
        float volume = 1;
        bool mute = false;
        bool stopped = false;
        bool paused = false;
        long long startMicros = 0;
        // A loop's length is only needed for its position; its clip is measured then.
        mutable long long lengthMicros = 0;
        std::shared_ptr<const AudioClip> unmeasured;
        long long pausedAtMicros = 0;
        long long pausedTotalMicros = 0;
    };

    // Clip lengths come from the sound files' headers under `resources`, read when a length is
    // first needed.
    HeadlessMixer(const World& world, const Resources& resources);

    std::shared_ptr<AudioClip> LoadClip(std::string_view name) override;
    VoiceId Play(const AudioClip& clip, float volume, bool mute, bool loop) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMute(VoiceId voice, bool mute) override;
    bool IsPlaying(VoiceId voice) const override;
    float Position(VoiceId voice) const override;

    // Names of the one-shot (not looping) clips started since the previous call, in order; muted
    // ones included, since a muted effect plays silently. For the scenario dumps.
    std::vector<std::string> TakePlayedEffects();
    // The clip of the loudest looping voice heard now (playing, unmuted, volume above 0; the
    // earliest started on a tie), empty when no music is heard.
    std::string AudibleLoop() const;

    const std::vector<Event>& events() const { return events_; }
    const Voice* FindVoice(VoiceId voice) const;
    // The latest voice of a clip, none if it was never started.
    const Voice* LatestVoice(std::string_view clip) const;
    // How many times a clip was started.
    int PlayCount(std::string_view clip) const;
    // The volume of the clip's latest voice after each frame from `fromFrame` to `toFrame`
    // (inclusive), as recorded; -1 for frames before the clip first played.
    std::vector<float> VolumeCurve(std::string_view clip, long long fromFrame, long long toFrame) const;

    // History kept: the newest events and the voices still playing or recently started.
    static constexpr std::size_t kEventLimit = 200000;
    static constexpr std::size_t kVoiceLimit = 4096;

private:
    void ForgetOldVoices();
    Voice* Find(VoiceId voice);
    long long Now() const;
    void Record(EventKind kind, const Voice& v);
    static long long LengthMicros(const Voice& v);

    const World& world_;
    const Resources& resources_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
    std::map<VoiceId, Voice> voices_;
    std::vector<Event> events_;
    std::vector<std::string> playedEffects_;
    VoiceId nextVoice_ = 1;
    long long nextClip_ = 1;
};

}  // namespace Engine
