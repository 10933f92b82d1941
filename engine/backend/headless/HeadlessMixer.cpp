// Voices are timelines: a one-shot ends when its playing time (wall of the virtual clock minus
// time spent paused) reaches its clip's length; a loop never ends. Times are whole microseconds
// of the world's clock, so results do not depend on float rounding of the frame step.
#include "engine/backend/headless/HeadlessMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"

namespace Engine {

HeadlessMixer::HeadlessMixer(const World& world, const Resources& resources) : world_(world), resources_(resources) {}

long long HeadlessMixer::Now() const { return world_.nowMicros(); }

// One name gives one shared clip object; Play relies on that identity to recognise its own clips.
std::shared_ptr<AudioClip> HeadlessMixer::LoadClip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // The lambda captures the Resources object and not the mixer, so a clip may outlive the mixer
    // but not the Resources.
    const Resources& resources = resources_;
    auto clip = std::make_shared<AudioClip>(
        std::string(name), [&resources, n = std::string(name)] { return AudioClip::LengthOf(resources, n); },
        nextClip_++);
    clips_.emplace(std::string(name), clip);
    return clip;
}

VoiceId HeadlessMixer::Play(const AudioClip& clip, float volume, bool mute, bool loop) {
    Voice v;
    v.id = nextVoice_++;
    v.clip = clip.name();
    v.loop = loop;
    v.volume = std::clamp(volume, 0.f, 1.f);
    v.mute = mute;
    v.startMicros = Now();
    // A loop of a clip from this cache shares its ownership and puts off reading the length. A
    // one-shot needs its length to know when it ends, and a clip from elsewhere may be gone later,
    // so both are measured now.
    auto known = clips_.find(clip.name());
    if (loop && known != clips_.end() && known->second.get() == &clip)
        v.unmeasured = known->second;
    else
        v.lengthMicros = std::max<long long>(1, std::llround(static_cast<double>(clip.length()) * 1e6));
    ForgetOldVoices();
    voices_[v.id] = v;
    if (!loop) playedEffects_.push_back(v.clip);
    Record(EventKind::Play, v);
    return v.id;
}

// Zero means not measured yet, so a measured length is at least 1 microsecond; that also keeps the
// modulo in Position from dividing by zero. The result is stored through the mutable field, so
// each voice is measured once.
long long HeadlessMixer::LengthMicros(const Voice& v) {
    if (v.lengthMicros == 0 && v.unmeasured)
        v.lengthMicros = std::max<long long>(1, std::llround(static_cast<double>(v.unmeasured->length()) * 1e6));
    return v.lengthMicros;
}

HeadlessMixer::Voice* HeadlessMixer::Find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it != voices_.end() ? &it->second : nullptr;
}

const HeadlessMixer::Voice* HeadlessMixer::FindVoice(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() ? &it->second : nullptr;
}

// Copies the voice as it stands, so callers change it first and record afterwards. At 200000
// events the oldest 100000 go at once, which keeps the costly shift of the vector rare; PlayCount
// and VolumeCurve see only what is left.
void HeadlessMixer::Record(EventKind kind, const Voice& v) {
    // A long session (a replay, a hundred thousand test boards) keeps only its recent history.
    if (events_.size() >= kEventLimit)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(kEventLimit / 2));
    events_.push_back({kind, v.id, v.clip, world_.frameCount(), world_.time(), v.volume, v.mute});
}

// Above 4096 voices, walks from the oldest id and erases until 2048 are left. The newest ids and
// voices still playing are spared, so the map can stay above the limit: with nextVoice_ at 5000
// only ids below 2952 may go.
void HeadlessMixer::ForgetOldVoices() {
    if (voices_.size() <= kVoiceLimit) return;
    for (auto it = voices_.begin(); it != voices_.end() && voices_.size() > kVoiceLimit / 2;) {
        if (it->first + static_cast<VoiceId>(kVoiceLimit / 2) < nextVoice_ && !IsPlaying(it->first))
            it = voices_.erase(it);
        else
            ++it;
    }
}

// A one-shot that runs out records nothing; a Stop event comes only from this call, once per
// voice.
void HeadlessMixer::Stop(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped) return;
    v->stopped = true;
    Record(EventKind::Stop, *v);
}

// No flag marks a one-shot that has run out, so IsPlaying is asked to keep it from being paused.
void HeadlessMixer::Pause(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped || v->paused || !IsPlaying(voice)) return;
    v->paused = true;
    v->pausedAtMicros = Now();
    Record(EventKind::Pause, *v);
}

void HeadlessMixer::Resume(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr || v->stopped || !v->paused) return;
    v->paused = false;
    // Started at 0, paused at 300000 and resumed at 500000, a voice has 200000 paused in total, so
    // at 600000 it has played 400000.
    v->pausedTotalMicros += Now() - v->pausedAtMicros;
    Record(EventKind::Resume, *v);
}

void HeadlessMixer::SetVolume(VoiceId voice, float volume) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    // Clamped before the comparison, so asking for 1.5 at full volume records no event.
    volume = std::clamp(volume, 0.f, 1.f);
    if (v->volume == volume) return;
    v->volume = volume;
    Record(EventKind::Volume, *v);
}

void HeadlessMixer::SetMute(VoiceId voice, bool mute) {
    Voice* v = Find(voice);
    if (v == nullptr || v->mute == mute) return;
    v->mute = mute;
    Record(EventKind::Mute, *v);
}

bool HeadlessMixer::IsPlaying(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    if (v == nullptr || v->stopped || v->paused) return false;
    // A loop is answered before LengthMicros is reached, so its file is not read here. A one-shot
    // is over at exactly its length.
    return v->loop || Now() - v->startMicros - v->pausedTotalMicros < LengthMicros(*v);
}

float HeadlessMixer::Position(VoiceId voice) const {
    const Voice* v = FindVoice(voice);
    if (v == nullptr) return 0;
    // While paused, time stands still at the moment of the pause; the current pause is not in
    // pausedTotalMicros until Resume.
    long long end = v->paused ? v->pausedAtMicros : Now();
    long long played = end - v->startMicros - v->pausedTotalMicros;
    // A 2 second loop that has played for 5 seconds is at 1 second; a one-shot stays at its
    // length.
    played = v->loop ? played % LengthMicros(*v) : std::min(played, LengthMicros(*v));
    return static_cast<float>(static_cast<double>(played) / 1e6);
}

std::vector<std::string> HeadlessMixer::TakePlayedEffects() {
    auto out = std::move(playedEffects_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    playedEffects_.clear();
    return out;
}

std::string HeadlessMixer::AudibleLoop() const {
    const Voice* best = nullptr;
    for (const auto& [id, v] : voices_) {
        if (!v.loop || v.mute || v.volume <= 0 || !IsPlaying(id)) continue;
        // Ids rise in start order, so the strict comparison leaves a tie with the earlier voice.
        if (best == nullptr || v.volume > best->volume) best = &v;
    }
    return best != nullptr ? best->clip : std::string();
}

const HeadlessMixer::Voice* HeadlessMixer::LatestVoice(std::string_view clip) const {
    for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
        if (it->second.clip == clip) return &it->second;
    return nullptr;
}

int HeadlessMixer::PlayCount(std::string_view clip) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [&](const Event& e) { return e.kind == EventKind::Play && e.clip == clip; }));
}

// Events are in frame order, so one cursor serves the whole range, and the first pass also takes
// in everything before fromFrame. A start at volume 1 in frame 3 and a change to 0.5 in frame 5
// give -1, 1, 1, 0.5, 0.5 for frames 2 to 6. Muting does not lower the curve.
std::vector<float> HeadlessMixer::VolumeCurve(std::string_view clip, long long fromFrame, long long toFrame) const {
    std::vector<float> out;
    float volume = -1;
    VoiceId latest = 0;
    auto e = events_.begin();
    for (long long frame = fromFrame; frame <= toFrame; ++frame) {
        for (; e != events_.end() && e->frame <= frame; ++e) {
            if (e->clip != clip) continue;
            if (e->kind == EventKind::Play) latest = e->voice;
            // Changes to an older voice of the same clip are ignored once a newer one has started.
            if (e->voice == latest) volume = e->volume;
        }
        out.push_back(volume);
    }
    return out;
}

}  // namespace Engine
