/*
 * Turns the JSON text of a scenario into a Script and a Script back into JSON. ParseScript passes
 * the text to Parse, which goes through the top-level members, pulls in level files through
 * ReadLevelFile and hands the entries of the step list to ParseStep. The helpers report a fault as
 * false plus a reason, and Parse puts the place in front, so "dump needs a label" becomes "step 3:
 * dump needs a label". Level files are read during parsing, so the finished Script holds their
 * text, not their paths. ToJson goes the other way and must write forms that Parse accepts.
 */
#include "harness/ScenarioScript.h"

#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Resources.h"

namespace Quillmoor::Scenario {

namespace {

using json = nlohmann::json;

// The largest shipped level is about 1.3 KB; a script's level far beyond this is no level.
constexpr std::uintmax_t kMaxLevelBytes = 1 << 20;

// A level file named by a script. Only regular files are read: a device would never end and a
// FIFO would wait for ever. Empty `why` on success.
bool ReadLevelFile(const std::filesystem::path& path, std::string& out, std::string& why) {
    // The overloads taking `ec` report a failure there instead of throwing, so it becomes a
    // message for the script. status() follows symbolic links: a link to a regular file passes the
    // type test below.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        why = "cannot read " + path.string() + " (no such file)";
        return false;
    }
    // This test must come before the stream is opened, since opening a FIFO can already block.
    if (status.type() != std::filesystem::file_type::regular) {
        why = path.string() + " is not a regular file; a level is read only from a file of at most 1 MiB";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The limit itself is allowed: 1048576 bytes pass, 1048577 do not.
    if (ec || size > kMaxLevelBytes) {
        why = path.string() + " is larger than 1 MiB, too large for a level";
        return false;
    }
    // Binary mode keeps line ends as they are, so the bytes read match the size measured above.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path.string();
        return false;
    }
    // The buffer takes the measured size and is filled by one read. If the file shrank in between,
    // gcount() cuts off the unused zero bytes; if it grew, the rest is not read, so the size limit
    // still holds. An empty file gives an empty text and counts as success.
    out.assign(static_cast<std::size_t>(size), '\0');
    in.read(out.data(), static_cast<std::streamsize>(size));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// A JSON integer that fits an int; larger ones would be cut short and played as another number.
bool IsInt(const json& v) {
    // Unsigned values are tested first, in their own type: 18446744073709551615 read as a signed
    // 64-bit number would turn into -1 and pass the range test below.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
}

const char* const kActions[] = {"swipe", "still", "wait", "click", "back", "dump"};

// Looks for the actions one after another and fills `step` from the first one found. On false
// `step` may be half filled, as when a swipe has a good cell but an unknown direction, so the
// caller must drop it.
bool ParseStep(const json& s, Step& step, std::string& why) {
    if (!s.is_object() || s.empty()) {
        why = "a step must be an object with one action";
        return false;
    }
    std::string actions;
    for (const char* action : kActions)
        if (s.contains(action)) actions += actions.empty() ? action : std::string(" and ") + action;
    if (actions.find(" and ") != std::string::npos) {
        why = "a step carries one action, this one has " + actions;
        return false;
    }
    if (auto it = s.find("swipe"); it != s.end()) {
        const json& a = *it;
        if (!a.is_array() || a.size() != 3 || !a[0].is_number_integer() || !a[1].is_number_integer() ||
            !a[2].is_string()) {
            why = "swipe needs [x, y, \"left\"|\"right\"|\"up\"|\"down\"|\"none\"]";
            return false;
        }
        // The shape test above accepts any whole number, so 3000000000 gets this far; get<int>()
        // would cut it to another cell without an error.
        if (!IsInt(a[0]) || !IsInt(a[1])) {
            why = "swipe cell " + a[0].dump() + ", " + a[1].dump() + " lies outside the range of int";
            return false;
        }
        step.kind = Step::Kind::Swipe;
        step.move.x = a[0].get<int>();
        step.move.y = a[1].get<int>();
        const std::string direction = a[2].get<std::string>();
        // "none" is a release without a drag, as a recording writes it.
        const auto dir = direction == Quillmoor::Model::DirectionName(Quillmoor::Model::Direction::None)
                             ? std::optional{Quillmoor::Model::Direction::None}
                             : Quillmoor::Model::ParseDirection(direction);
        // The cell is already stored in `step` here, but the step is refused as a whole.
        if (!dir) {
            why = "unknown swipe direction \"" + direction + "\"";
            return false;
        }
        step.move.dir = *dir;
        return true;
    }
    if (auto it = s.find("tap"); it != s.end()) {
        const json& a = *it;
        if (!a.is_array() || a.size() != 2 || !a[0].is_number_integer() || !a[1].is_number_integer()) {
            why = "tap needs [x, y]";
            return false;
        }
        step.kind = Step::Kind::Tap;
        step.move.x = a[0].get<int>();
        step.move.y = a[1].get<int>();
        return true;
    }
    if (auto it = s.find("undo"); it != s.end()) {
        if (!it->is_boolean() || !it->get<bool>()) {
            why = "undo must be true";
            return false;
        }
        step.kind = Step::Kind::Undo;
        return true;
    }
    if (auto it = s.find("still"); it != s.end()) {
        // Only true is taken: {"still": false} is a fault, not a step that is skipped.
        if (!it->is_boolean() || !it->get<bool>()) {
            why = "still must be true";
            return false;
        }
        step.kind = Step::Kind::Still;
        return true;
    }
    if (auto it = s.find("wait"); it != s.end()) {
        // Both ends are allowed, and fractions too: 0, 1.5 and 3600 pass. JSON has no NaN, so the
        // two comparisons cover every number that can arrive.
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 3600) {
            why = "wait needs a number of seconds from 0 to 3600";
            return false;
        }
        step.kind = Step::Kind::Wait;
        step.seconds = it->get<double>();
        return true;
    }
    if (auto it = s.find("click"); it != s.end()) {
        // An empty name is refused here, while a dump further down may have an empty label.
        if (!it->is_string() || it->get<std::string>().empty()) {
            why = "click needs an object name";
            return false;
        }
        step.kind = Step::Kind::Click;
        step.name = it->get<std::string>();
        return true;
    }
    if (auto it = s.find("back"); it != s.end()) {
        if (!it->is_boolean() || !it->get<bool>()) {
            why = "back must be true";
            return false;
        }
        step.kind = Step::Kind::Back;
        return true;
    }
    if (auto it = s.find("dump"); it != s.end()) {
        if (!it->is_string()) {
            why = "dump needs a label";
            return false;
        }
        step.kind = Step::Kind::Dump;
        step.name = it->get<std::string>();
        return true;
    }
    // begin() is valid because an empty object was turned away at the top. This json type keeps
    // its keys sorted, so the key named is the first by sort order, not by place in the text:
    // {"zoom": 1, "pan": 2} reports "pan".
    why = "unknown step " + s.begin().key();
    return false;
}

}  // namespace

namespace {

// Returns at the first fault and drops the local Script, so the caller gets a whole script or
// none. Absent members keep the defaults of Script, such as seed 1. Members it does not know are
// passed over without a message: a misspelt "sede" leaves the seed at 1.
std::optional<Script> Parse(const std::string& text, const std::filesystem::path& baseDir, std::string& error) {
    // With the last argument false, bad JSON comes back as a discarded value instead of an
    // exception; the next test relies on that.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "script: not a JSON object";
        return std::nullopt;
    }
    Script script;
    if (auto it = j.find("seed"); it != j.end()) {
        // A negative number fails here, and so does 5.0, which JSON reads as a floating-point
        // value.
        if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<long long>() >= 0)) {
            error = "seed: must be a whole number of 0 or more";
            return std::nullopt;
        }
        script.seed = it->get<std::uint64_t>();
    }
    if (auto it = j.find("prefs"); it != j.end()) {
        if (!it->is_object()) {
            error = "prefs: must be an object";
            return std::nullopt;
        }
        // items() runs in key order, so the preferences are stored sorted by name, not as the
        // script lists them. The JSON type decides the stored type: 5 becomes an int, "5" stays a
        // string, and true, null or 1.5 is a fault.
        for (auto& [key, value] : it->items()) {
            if (value.is_number_integer() && value.get<long long>() >= INT32_MIN && value.get<long long>() <= INT32_MAX)
                script.prefs.emplace_back(key, value.get<int>());
            else if (value.is_string())
                script.prefs.emplace_back(key, value.get<std::string>());
            else {
                error = "prefs." + key + ": must be an integer or a string";
                return std::nullopt;
            }
        }
    }
    if (auto it = j.find("levels"); it != j.end()) {
        if (!it->is_object()) {
            error = "levels: must be an object";
            return std::nullopt;
        }
        for (auto& [key, value] : it->items()) {
            int number = 0;
            try {
                std::size_t used = 0;
                number = std::stoi(key, &used);
                // stoi stops at the first character that is no digit: "12a" gives 12 with `used` 2
                // against a length of 3, so the rest must be caught here. The throw shares the
                // handler with stoi's own exceptions for text without a number and for numbers too
                // large for an int.
                if (used != key.size()) throw std::invalid_argument(key);
            } catch (...) {
                error = "levels." + key + ": not a level number";
                return std::nullopt;
            }
            if (!value.is_string()) {
                error = "levels." + key + ": must be a file path";
                return std::nullopt;
            }
            std::string content, why;
            // A script is its author's own file and reads with their rights: absolute paths and
            // ".." are theirs to use, relative ones start at the script's folder.
            const std::filesystem::path path = baseDir / value.get<std::string>();
            // Joining with an absolute path drops `baseDir` and leaves that path alone, so both
            // kinds of path need no separate handling.
            if (!ReadLevelFile(path, content, why)) {
                error = "levels." + key + ": " + why;
                return std::nullopt;
            }
            // Different keys can give one number: "07" and "7" both mean 7, and "7", later in key
            // order, replaces the other text.
            script.levels[number] = std::move(content);
        }
    }
    if (auto it = j.find("start"); it != j.end()) {
        // Level and scene are independent here: one, both or neither may be given, and an absent
        // one stays unset.
        if (!it->is_object()) {
            error = "start: must be an object";
            return std::nullopt;
        }
        if (auto l = it->find("level"); l != it->end()) {
            if (!l->is_number_integer()) {
                error = "start.level: must be an integer";
                return std::nullopt;
            }
            if (!IsInt(*l)) {
                error = "start.level: " + l->dump() + " lies outside the range of int";
                return std::nullopt;
            }
            script.startLevel = l->get<int>();
        }
        if (auto s = it->find("scene"); s != it->end()) {
            if (!s->is_string()) {
                error = "start.scene: must be a scene name";
                return std::nullopt;
            }
            script.startScene = s->get<std::string>();
        }
    }
    if (auto it = j.find("now"); it != j.end()) {
        std::optional<std::int64_t> ticks;
        if (it->is_string()) ticks = Engine::LocalClock::ParseTicks(it->get<std::string>());
        // A JSON number is refused as well: `ticks` is filled only from a string, so it is still
        // empty here.
        if (!ticks || *ticks <= 0) {
            error = "now: must be a tick string (100 ns ticks since 0001-01-01) above 0";
            return std::nullopt;
        }
        script.nowTicks = *ticks;
    }
    if (auto it = j.find("steps"); it != j.end()) {
        if (!it->is_array()) {
            error = "steps: must be an array";
            return std::nullopt;
        }
        // The index counts from 0, so a fault in the third entry reads "step 2: ...". Each round
        // starts with a fresh Step, so no field carries over from the entry before. One bad entry
        // rejects the whole script before anything is played.
        for (std::size_t i = 0; i < it->size(); ++i) {
            Step step;
            std::string why;
            if (!ParseStep((*it)[i], step, why)) {
                error = "step " + std::to_string(i) + ": " + why;
                return std::nullopt;
            }
            script.steps.push_back(step);
        }
    }
    return script;
}

}  // namespace

// On success `error` keeps whatever the caller had in it, so the returned optional, not the text,
// tells whether parsing worked.
std::optional<Script> ParseScript(const std::string& text, const std::filesystem::path& baseDir, std::string& error) {
    auto script = Parse(text, baseDir, error);
    // Keys and paths come from the script's bytes; the message must stay printable text.
    if (!script) error = Engine::QuoteBytes(error);
    return script;
}

// Members come out in the order they are set here, because ordered_json keeps insertion order.
// Levels are not written: Script holds their text, while Parse expects a file path under "levels".
nlohmann::ordered_json ToJson(const Script& script) {
    nlohmann::ordered_json j;
    j["seed"] = script.seed;
    // The explicit object() matters when there are no preferences: a plain json value would print
    // as null, which Parse refuses. The start object and the step array are made the same way for
    // the same reason.
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& [key, value] : script.prefs) {
        if (std::holds_alternative<int>(value))
            prefs[key] = std::get<int>(value);
        else
            prefs[key] = std::get<std::string>(value);
    }
    j["prefs"] = prefs;
    nlohmann::ordered_json start = nlohmann::ordered_json::object();
    if (script.startLevel) start["level"] = *script.startLevel;
    if (script.startScene) start["scene"] = *script.startScene;
    j["start"] = start;
    // Written as a string because Parse takes the tick count in no other form.
    if (script.nowTicks) j["now"] = std::to_string(*script.nowTicks);
    nlohmann::ordered_json steps = nlohmann::ordered_json::array();
    for (const Step& s : script.steps) {
        // There is no default case: a Kind added to Step without a case here would vanish from the
        // written steps without an error.
        switch (s.kind) {
            case Step::Kind::Swipe:
                // A braced list of name and value pairs becomes a JSON object, while a list that
                // starts with a number becomes an array. That is why the braces are doubled: a tap
                // at 3, 4 comes out as {"tap": [3, 4]}.
                steps.push_back({{"swipe", {s.move.x, s.move.y, Quillmoor::Model::DirectionName(s.move.dir)}}});
                break;
            case Step::Kind::Still:
                steps.push_back({{"still", true}});
                break;
            case Step::Kind::Wait:
                steps.push_back({{"wait", s.seconds}});
                break;
            case Step::Kind::Click:
                steps.push_back({{"click", s.name}});
                break;
            case Step::Kind::Back:
                steps.push_back({{"back", true}});
                break;
            case Step::Kind::Dump:
                steps.push_back({{"dump", s.name}});
                break;
            case Step::Kind::Tap:
                steps.push_back({{"tap", {s.move.x, s.move.y}}});
                break;
            case Step::Kind::Undo:
                steps.push_back({{"undo", true}});
                break;
        }
    }
    j["steps"] = steps;
    return j;
}

}  // namespace Quillmoor::Scenario
