// Reading animator controllers from JSON: every fault names the resource and the place in it,
// and a bad file yields no controller rather than a half-built one.
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"

namespace Engine {

using Json = nlohmann::json;

// ---------------------------------------------------------------- sampling

namespace {

// Finds the segment for a time in keys sorted by time. With keys at 0, 1 and 2, t = 1 gives index
// 2, because a key whose time equals t has already begun. The result is 0 before the first key and
// keys.size() once the last key is reached, and callers must handle both ends.
template <class Key>
std::size_t SegmentAfter(const std::vector<Key>& keys, float t) {
    // The first key strictly later than t.
    return static_cast<std::size_t>(
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; }) - keys.begin());
}

// Holds the first value before the track begins and the last value after it ends, and mixes only
// between two keys. The fallback is returned only when the track has no keys at all.
template <class Key, class Value>
Value Sample(const std::vector<Key>& keys, float t, Value fallback, Value (*mix)(const Value&, const Value&, float)) {
    if (keys.empty()) return fallback;
    const std::size_t i = SegmentAfter(keys, t);
    if (i == 0) return keys.front().value;
    if (i == keys.size()) return keys.back().value;
    // Here a.time <= t < b.time, so the mixing factor starts at 0 and stays below 1. With keys at
    // 1 and 3, t = 1.5 gives 0.5 / 2 = 0.25. When two keys share a time, the later one becomes a,
    // which makes a clean jump.
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    const float span = b.time - a.time;
    return span > 0 ? mix(a.value, b.value, (t - a.time) / span) : b.value;
}

Vec3 MixVec3(const Vec3& a, const Vec3& b, float u) {
    return {Lerp(a.x, b.x, u), Lerp(a.y, b.y, u), Lerp(a.z, b.z, u)};
}
float MixFloat(const float& a, const float& b, float u) { return Lerp(a, b, u); }

// FrameAt returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoFrame;

}  // namespace

// The fallbacks of these three are neutral values: origin, unit scale and full alpha. A caller
// that must leave a property alone has to check that the track is empty, since the result does not
// tell.
Vec3 AnimationClip::PositionAt(float t) const { return Sample<Vec3Key, Vec3>(position, t, Vec3{}, MixVec3); }
Vec3 AnimationClip::ScaleAt(float t) const { return Sample<Vec3Key, Vec3>(scale, t, Vec3::One(), MixVec3); }
float AnimationClip::AlphaAt(float t) const { return Sample<FloatKey, float>(alpha, t, 1.f, MixFloat); }

// Steps instead of mixing: the frame in force is the one just before the first later key. With
// frames at 0 and 0.5, t = 0.5 shows the second. Before the first key the first frame is shown.
// The reference is into the clip, so it must not outlive it.
const std::string& AnimationClip::FrameAt(float t) const {
    if (frames.empty()) return kNoFrame;
    const std::size_t i = SegmentAfter(frames, t);
    return frames[i == 0 ? 0 : i - 1].sprite;
}

// Parsed clips cannot hold an event past their length, so for them this means an event exactly at
// the end.
bool AnimationClip::EndsWith(std::string_view method) const {
    return std::any_of(events.begin(), events.end(),
                       [&](const AnimationEvent& e) { return e.method == method && e.time >= length; });
}

// Returns the position in the vector, which is what transitions and defaultState store. Reordering
// or removing states after parsing would leave those indexes pointing at the wrong entries.
int AnimatorController::FindState(std::string_view state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindTrigger(std::string_view trigger) const {
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i] == trigger) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindBool(std::string_view parameter) const {
    for (std::size_t i = 0; i < bools.size(); ++i)
        if (bools[i].name == parameter) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- parsing

namespace {

// Carries a fault from any depth of the reading code up to ParseAnimatorController, which adds the
// resource name. It does not derive from std::exception, so it needs its own catch clause.
struct BadData {
    std::string place;
    std::string reason;
};

// The noreturn mark matters to the callers: after a failed check they use the value without an
// else branch.
[[noreturn]] void Fail(const std::string& place, std::string reason) { throw BadData{place, std::move(reason)}; }

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Refusing unknown members turns a misspelt optional name such as "lop" into an error instead of a
// silently used default. It also establishes that the value is an object, which the member lookups
// that follow depend on.
void OnlyMembers(const Json& object, const std::string& place, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) Fail(place, "expected an object");
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            Fail(place, "unknown member " + Quoted(it.key()));
}

float Number(const Json& v, const std::string& place) {
    if (!v.is_number()) Fail(place, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(place, "expected a finite number");
    return static_cast<float>(d);
}

// Zero is allowed, since a key may sit at the very start of a clip.
float Time(const Json& v, const std::string& place) {
    const float t = Number(v, place);
    if (t < 0) Fail(place, "negative time " + v.dump());
    return t;
}

// An empty string is refused here, so a reference to a state, clip or trigger has text to look up
// and to quote in an error.
std::string Text(const Json& v, const std::string& place) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) Fail(place, "expected a non-empty string");
    return v.get<std::string>();
}

bool Flag(const Json& v, const std::string& place) {
    if (!v.is_boolean()) Fail(place, "expected true or false");
    return v.get<bool>();
}

// Hands back its own argument, so a check and a use fit in one expression. The reference lives
// only as long as the JSON value passed in.
const Json& Array(const Json& v, const std::string& place) {
    if (!v.is_array()) Fail(place, "expected an array");
    return v;
}

// Indexes count from zero, so the third transition is reported as "transitions[2]".
std::string At(const std::string& place, std::size_t i) { return place + "[" + std::to_string(i) + "]"; }

// [t, x, y] or [t, x, y, z]; a missing z is `z`.
std::vector<Vec3Key> Vec3Track(const Json& track, const std::string& place, float z) {
    std::vector<Vec3Key> keys;
    // Array runs in the loop condition, so a track of the wrong type is refused before track[i] is
    // touched.
    for (std::size_t i = 0; i < Array(track, place).size(); ++i) {
        const Json& k = track[i];
        const std::string kp = At(place, i);
        if (!k.is_array() || k.size() < 3 || k.size() > 4) Fail(kp, "expected [time, x, y] or [time, x, y, z]");
        // With z = 1, as for scale, [0.5, 2, 3] becomes time 0.5 and value (2, 3, 1). Each number
        // passes its own index on, so an error points at the element, such as "[0][2]", and not
        // just at the key.
        keys.push_back(
            {Time(k[0], At(kp, 0)),
             {Number(k[1], At(kp, 1)), Number(k[2], At(kp, 2)), k.size() == 4 ? Number(k[3], At(kp, 3)) : z}});
    }
    return keys;
}

std::vector<FloatKey> FloatTrack(const Json& track, const std::string& place) {
    std::vector<FloatKey> keys;
    for (std::size_t i = 0; i < Array(track, place).size(); ++i) {
        const Json& k = track[i];
        const std::string kp = At(place, i);
        if (!k.is_array() || k.size() != 2) Fail(kp, "expected [time, value]");
        keys.push_back({Time(k[0], At(kp, 0)), Number(k[1], At(kp, 1))});
    }
    return keys;
}

// [t, "text"]: sprite frames and events share the shape.
std::vector<std::pair<float, std::string>> NamedTrack(const Json& track, const std::string& place, const char* what) {
    std::vector<std::pair<float, std::string>> keys;
    for (std::size_t i = 0; i < Array(track, place).size(); ++i) {
        const Json& k = track[i];
        const std::string kp = At(place, i);
        if (!k.is_array() || k.size() != 2) Fail(kp, std::string("expected [time, ") + what + "]");
        keys.emplace_back(Time(k[0], At(kp, 0)), Text(k[1], At(kp, 1)));
    }
    return keys;
}

// SegmentAfter does a binary search, which needs sorted keys. Equal times pass: keys at 0, 1, 1
// make a jump at 1. The place reported is the later key of the offending pair.
template <class Key>
void CheckOrder(const std::vector<Key>& keys, const std::string& place) {
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) Fail(At(place, i), "times must not go back");
}

// Takes the last key as the latest, which holds only after CheckOrder has passed the track. An
// empty track counts as 0, so it never stretches a clip.
template <class Key>
float LastTime(const std::vector<Key>& keys) {
    return keys.empty() ? 0.f : keys.back().time;
}

// Absent tracks stay empty, which is how a clip says that it does not drive a property. Order is
// checked before the length is worked out, because the length relies on the last key of each
// track.
AnimationClip ReadClip(const std::string& name, const Json& j, const std::string& place) {
    OnlyMembers(j, place, {"length", "position", "scale", "alpha", "frames", "events"});
    AnimationClip clip;
    clip.name = name;
    if (j.contains("position")) clip.position = Vec3Track(j["position"], place + ".position", 0);
    if (j.contains("scale")) clip.scale = Vec3Track(j["scale"], place + ".scale", 1);
    if (j.contains("alpha")) clip.alpha = FloatTrack(j["alpha"], place + ".alpha");
    if (j.contains("frames"))
        for (auto& [t, s] : NamedTrack(j["frames"], place + ".frames", "sprite")) clip.frames.push_back({t, s});
    if (j.contains("events"))
        for (auto& [t, m] : NamedTrack(j["events"], place + ".events", "method")) clip.events.push_back({t, m});
    CheckOrder(clip.position, place + ".position");
    CheckOrder(clip.scale, place + ".scale");
    CheckOrder(clip.alpha, place + ".alpha");
    CheckOrder(clip.frames, place + ".frames");
    CheckOrder(clip.events, place + ".events");
    const float last = std::max({LastTime(clip.position), LastTime(clip.scale), LastTime(clip.alpha),
                                 LastTime(clip.frames), LastTime(clip.events)});
    // A given length may exceed the last key, and the final values are then held: a last key at
    // 0.8 fits a length of 1.0 or of 0.8, but not 0.5.
    if (j.contains("length")) {
        clip.length = Time(j["length"], place + ".length");
        if (last > clip.length) Fail(place + ".length", "a key or event lies after the end");
    } else {
        // A clip with no keys and no given length ends up with length 0. That is accepted here,
        // but a looping state may not use it.
        clip.length = last;
    }
    return clip;
}

// The order of the sections matters, because names are turned into indexes as they are read: clips
// come before the states that use them, and triggers, bools and states before the transitions. A
// fault throws out of this function, and the partly filled controller is dropped with its last
// shared pointer.
std::shared_ptr<AnimatorController> Read(const Json& root, std::string_view resourceName) {
    OnlyMembers(root, "top level", {"triggers", "bools", "default", "states", "transitions", "clips"});
    auto c = std::make_shared<AnimatorController>();
    c->name = std::string(resourceName);

    if (root.contains("triggers")) {
        const Json& ts = Array(root["triggers"], "triggers");
        for (std::size_t i = 0; i < ts.size(); ++i) {
            std::string t = Text(ts[i], At("triggers", i));
            // Triggers are an array, so duplicates are possible and must be looked for. Keys of a
            // parsed JSON object are unique, so bools, clips and states need no such check.
            if (c->FindTrigger(t) >= 0) Fail(At("triggers", i), "trigger " + Quoted(t) + " named twice");
            c->triggers.push_back(std::move(t));
        }
    }
    if (root.contains("bools")) {
        const Json& bs = root["bools"];
        if (!bs.is_object()) Fail("bools", "expected an object of name: default value");
        // This JSON type iterates objects in sorted key order, so the indexes of bools, clips and
        // states follow their names and not the file. Transitions are an array and keep the file's
        // order.
        for (auto it = bs.begin(); it != bs.end(); ++it) {
            if (c->FindTrigger(it.key()) >= 0) Fail("bools." + it.key(), "also a trigger");
            c->bools.push_back({it.key(), Flag(it.value(), "bools." + it.key())});
        }
    }

    if (!root.contains("clips") || !root["clips"].is_object() || root["clips"].empty())
        Fail("clips", "expected an object with at least one clip");
    for (auto it = root["clips"].begin(); it != root["clips"].end(); ++it)
        c->clips.push_back(ReadClip(it.key(), it.value(), "clips." + it.key()));

    if (!root.contains("states") || !root["states"].is_object() || root["states"].empty())
        Fail("states", "expected an object with at least one state");
    const Json& states = root["states"];
    // First pass: every state gets its name and index. The vector no longer grows after this, so
    // the reference taken in the second pass stays valid.
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it.key() == "any") Fail("states.any", "\"any\" names every state in transitions and cannot be a state");
        AnimatorState s;
        s.name = it.key();
        c->states.push_back(s);
    }
    for (auto it = states.begin(); it != states.end(); ++it) {
        const std::string place = "states." + it.key();
        const Json& j = it.value();
        OnlyMembers(j, place, {"clip", "loop", "ignoreAnyState"});
        // The lookup cannot give -1, since the first pass added a state for each of these same
        // keys.
        AnimatorState& s = c->states[static_cast<std::size_t>(c->FindState(it.key()))];
        if (!j.contains("clip")) Fail(place, "missing \"clip\"");
        const std::string clip = Text(j["clip"], place + ".clip");
        const auto found =
            std::find_if(c->clips.begin(), c->clips.end(), [&](const AnimationClip& k) { return k.name == clip; });
        if (found == c->clips.end()) Fail(place + ".clip", "unknown clip " + Quoted(clip));
        // An index is stored and not a pointer, so it stays right when the controller is copied.
        s.clip = static_cast<int>(found - c->clips.begin());
        if (j.contains("loop")) s.loop = Flag(j["loop"], place + ".loop");
        if (j.contains("ignoreAnyState")) s.ignoreAnyState = Flag(j["ignoreAnyState"], place + ".ignoreAnyState");
        // A loop of no length would pass its end forever within one frame.
        if (s.loop && c->clips[static_cast<std::size_t>(s.clip)].length <= 0)
            Fail(place + ".loop", "the clip " + Quoted(clip) + " has no length to loop");
    }

    if (!root.contains("default")) Fail("default", "missing the default state");
    const std::string def = Text(root["default"], "default");
    // The header's default of 0 is replaced by a checked index, so a returned controller starts in
    // a state that exists.
    c->defaultState = c->FindState(def);
    if (c->defaultState < 0) Fail("default", "unknown state " + Quoted(def));

    if (root.contains("transitions")) {
        const Json& ts = Array(root["transitions"], "transitions");
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const std::string place = At("transitions", i);
            const Json& j = ts[i];
            OnlyMembers(j, place, {"from", "to", "trigger", "exitTime", "when"});
            AnimatorTransition t;
            if (!j.contains("from")) Fail(place, "missing \"from\"");
            if (!j.contains("to")) Fail(place, "missing \"to\"");
            const std::string from = Text(j["from"], place + ".from");
            // For "any", from keeps its initial -1. That same value is FindState's answer for an
            // unknown name, so the failure test must stay inside this branch.
            if (from != "any") {
                t.from = c->FindState(from);
                if (t.from < 0) Fail(place + ".from", "unknown state " + Quoted(from));
            }
            const std::string to = Text(j["to"], place + ".to");
            t.to = c->FindState(to);
            if (t.to < 0) Fail(place + ".to", "unknown state " + Quoted(to));
            if (j.contains("trigger")) {
                const std::string trig = Text(j["trigger"], place + ".trigger");
                t.trigger = c->FindTrigger(trig);
                if (t.trigger < 0) Fail(place + ".trigger", "undeclared trigger " + Quoted(trig));
            }
            if (j.contains("exitTime")) t.exitTime = Flag(j["exitTime"], place + ".exitTime");
            if (j.contains("when")) {
                const Json& w = j["when"];
                if (!w.is_object()) Fail(place + ".when", "expected an object of bool: value");
                // An empty "when" object adds no conditions, so it does not count as something to
                // wait for in the check below.
                for (auto it = w.begin(); it != w.end(); ++it) {
                    const int b = c->FindBool(it.key());
                    if (b < 0) Fail(place + ".when." + it.key(), "undeclared bool");
                    t.conditions.push_back({b, Flag(it.value(), place + ".when." + it.key())});
                }
            }
            // Uses -1 as the mark for "any"; an unknown name has already failed by now.
            if (t.exitTime && t.from < 0) Fail(place + ".exitTime", "a transition from any state has no clip to end");
            // Nothing to wait for: it would be taken every frame.
            if (t.trigger < 0 && !t.exitTime && t.conditions.empty()) Fail(place, "needs a trigger, exitTime or when");
            c->transitions.push_back(std::move(t));
        }
    }
    return c;
}

// The rfind with position 0 tests only the start of the text, so it works as a prefix check. The +
// 2 skips the bracket and the space, and text of another shape is returned whole.
std::string ParseMessage(const std::string& what) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at line 1, ..."
    if (auto end = what.find("] "); what.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
        return what.substr(end + 2);
    return what;
}

}  // namespace

// The error string is written only on failure and may be null. Both kinds of fault end in a null
// result: BadData from the checks in Read, and the JSON library's own exceptions, such as those
// for malformed text.
std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string_view json, std::string_view resourceName,
                                                                  std::string* error) {
    const std::string prefix = std::string(resourceName) + ": ";
    try {
        const Json root = Json::parse(json);
        return Read(root, resourceName);
    } catch (const BadData& bad) {
        if (error != nullptr) *error = prefix + bad.place + ": " + bad.reason;
    } catch (const Json::exception& e) {
        if (error != nullptr) *error = prefix + ParseMessage(e.what());
    }
    return nullptr;
}

// ---------------------------------------------------------------- loading

namespace {

// Guards cache, which callers on several threads may share.
std::mutex cacheMutex;
// A null value is a remembered failure, which differs from a missing key. The transparent
// comparator allows lookups without building a std::string.
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;

}  // namespace

std::shared_ptr<const AnimatorController> LoadAnimatorController(std::string_view name) {
    const std::string resource = "Animators/" + std::string(name);
    Runtime* rt = Runtime::TryCurrent();
    // Returns before the cache is involved, so a call made too early does not spoil a later one
    // that has a runtime.
    if (rt == nullptr || rt->resources == nullptr) {
        Log::Error(resource + ": no resources to load the animator controller from");
        return nullptr;
    }
    // The assets folder is part of the key, so runtimes with different folders do not get each
    // other's controllers. The newline keeps the two parts apart.
    const std::string key = rt->resources->Root().string() + "\n" + resource;
    {
        // The lock ends with this block, so reading and parsing a file does not hold up other
        // callers. Two threads that both miss will both load, and the later store replaces the
        // earlier one.
        std::lock_guard lock(cacheMutex);
        // A remembered failure also returns here, as null and without another log line.
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    std::shared_ptr<const AnimatorController> loaded;
    // Checked here so that a refused name makes one line, not one from the resources and one here.
    if (const std::string why = Resources::Validate(resource); !why.empty()) {
        Log::Error("animator controller " + resource + ": refused name: " + why);
    } else if (std::optional<std::string> text = rt->resources->LoadText(resource)) {
        std::string error;
        // The resource name goes in as the prefix of the message, so the log line below does not
        // add it again.
        loaded = ParseAnimatorController(*text, resource, &error);
        if (loaded == nullptr) Log::Error("animator controller " + error);
    } else {
        Log::Error("animator controller " + resource + ": no such resource");
    }
    // A bad file is remembered too, so that it is reported once and not at every block.
    std::lock_guard lock(cacheMutex);
    cache[key] = loaded;
    return loaded;
}

// Controllers already handed out stay alive through their shared pointers. Remembered failures are
// forgotten as well, so a corrected file is read on the next load.
void ClearAnimatorControllerCache() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
}

}  // namespace Engine
