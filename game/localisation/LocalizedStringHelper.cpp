// Chooses and loads the string table: the index names a table per language, English stands in for
// a language without one, and a broken resource is reported once and passed over, never fatal.
#include "game/localisation/LocalizedStringHelper.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "game/localisation/SystemLanguage.h"
#include "game/progress/PlayerSettings.h"

namespace Quillmoor::Utils {

namespace {

// Starts each log line of this file.
constexpr std::string_view kTag = "LocalizedStrings: ";

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Null when there is no current runtime or it has no resource store. The constructor tests for
// that before it calls LoadTable, which uses the result unchecked.
Engine::Resources* CurrentResources() {
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    return runtime != nullptr ? runtime->resources : nullptr;
}

}  // namespace

// A function-local static is made on first use, so Instance and ResetInstance share one holder
// whatever the order of static initialisation.
std::unique_ptr<LocalizedStringHelper>& LocalizedStringHelper::Holder() {
    static std::unique_ptr<LocalizedStringHelper> instance;
    return instance;
}

// The language is chosen only while the holder is empty. A choice stored later shows in the texts
// only after ResetInstance and a new call.
LocalizedStringHelper& LocalizedStringHelper::Instance() {
    std::unique_ptr<LocalizedStringHelper>& instance = Holder();
    if (!instance) {
        // --lang wins, then the player's choice in the settings, then the system's language.
        std::string name;
        Engine::Runtime* rt = Engine::Runtime::TryCurrent();
        // With an override the name stays empty, so Detect decides, and it puts the override
        // first. An empty stored choice takes the same way, and without prefs the settings are not
        // asked.
        if (!SystemLanguage::HasOverride() && rt != nullptr && rt->prefs != nullptr) name = PlayerSettings::Language();
        if (name.empty()) name = SystemLanguage::Detect();
        instance = std::make_unique<LocalizedStringHelper>(name);
    }
    return *instance;
}

// Destroys the instance, so a reference taken from Instance() earlier must not be used afterwards.
void LocalizedStringHelper::ResetInstance() { Holder().reset(); }

// Loads in up to three steps through the same member: the index, the table it names for this
// language, then English. For "German", the index member "German" gives the path; if that table
// fails to load, English is tried.
LocalizedStringHelper::LocalizedStringHelper(std::string_view languageName) : languageName_(languageName) {
    if (CurrentResources() == nullptr) {
        Engine::Log::Error(std::string(kTag) + "no resource store to load " + Quoted(indexResource) +
                           " from; showing built-in default texts");
        // The table is still the empty object it was initialised with, so each lookup gives the
        // caller's default.
        return;
    }

    std::string path;
    if (LoadTable(indexResource, "the language index " + Quoted(indexResource), "using English")) {
        const auto member = _stringsJson.find(languageName_);
        // A language the index does not list leaves the path empty and goes on to English without
        // an error.
        if (member != _stringsJson.end()) {
            if (member->is_string()) {
                // Has to be a copy: loading the language's table replaces _stringsJson, which owns
                // this string, and the path is still needed for the log line.
                path = member->get<std::string>();
            } else {
                Engine::Log::Error(std::string(kTag) + "the language index " + Quoted(indexResource) + " maps " +
                                   languageName_ + " to a " + member->type_name() +
                                   " instead of a resource name; using English");
            }
        }
    }

    // An index entry that names the English table is left to the step below, so that table is not
    // tried, or its fault reported, twice.
    if (!path.empty() && path != englishResource &&
        LoadTable(path, "the " + languageName_ + " string table " + Quoted(path), "using English")) {
        Engine::Log::Info(std::string(kTag) + "language " + languageName_ + ", table " + Quoted(path));
        return;
    }
    if (LoadTable(englishResource, "the English string table " + Quoted(englishResource),
                  "showing built-in default texts")) {
        Engine::Log::Info(std::string(kTag) + "language " + languageName_ + ", table " + Quoted(englishResource));
        return;
    }
    // If the index loaded but no table did, the index is still in place, and a key such as
    // "German" would return a resource name as text. Emptying both members makes lookups fall to
    // the defaults.
    _stringsJson = nlohmann::json::object();
    loadedResource_.clear();
}

// Replaces the table and its name only on success. Each failure logs its reason with the caller's
// fallback and leaves both as they were, so the constructor can go on to the next candidate.
bool LocalizedStringHelper::LoadTable(std::string_view resource, const std::string& what, std::string_view fallback) {
    // The index is data: a name that could leave the assets folder is reported here, once.
    if (const std::string refused = Engine::Resources::Validate(resource); !refused.empty()) {
        Engine::Log::Error(std::string(kTag) + what + " is not a usable resource name (" + refused + "); " +
                           std::string(fallback));
        return false;
    }
    const std::optional<std::string> text = CurrentResources()->LoadText(resource);
    if (!text) {
        Engine::Log::Error(std::string(kTag) + what + " is missing; " + std::string(fallback));
        return false;
    }
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        Engine::Log::Error(std::string(kTag) + what + " is not valid JSON (" + e.what() + "); " +
                           std::string(fallback));
        return false;
    }
    if (!parsed.is_object()) {
        Engine::Log::Error(std::string(kTag) + what + " is a JSON " + parsed.type_name() + ", not an object; " +
                           std::string(fallback));
        return false;
    }
    // Collects the keys for a single warning, such as "a, b". The entries stay in the table; Find
    // is what treats them as absent.
    std::string wrongTyped;
    for (const auto& [key, value] : parsed.items()) {
        if (value.is_string()) continue;
        if (!wrongTyped.empty()) wrongTyped += ", ";
        wrongTyped += key;
    }
    if (!wrongTyped.empty()) {
        Engine::Log::Warning(std::string(kTag) + what +
                             " has values that are not strings, read as absent: " + wrongTyped);
    }
    _stringsJson = std::move(parsed);
    loadedResource_ = std::string(resource);
    return true;
}

std::optional<std::string> LocalizedStringHelper::Find(std::string_view key) const {
    const auto member = _stringsJson.find(key);
    if (member == _stringsJson.end() || !member->is_string()) return std::nullopt;
    const std::string& text = member->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return text;
}

std::string LocalizedStringHelper::LocalizedString(std::string_view key, std::string_view defaultString) const {
    std::optional<std::string> text = Find(key);
    return text ? std::move(*text) : std::string(defaultString);
}

// Goes through the text once and never rescans what it has put out, so a "{0}" inside the
// parameter stays as it is. "{0} of {{5}}" with "3" gives "3 of {5}".
std::string LocalizedStringHelper::Format(std::string_view text, std::string_view parameter) {
    std::string out;
    out.reserve(text.size() + parameter.size());
    bool stray = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Near the end substr returns fewer than three characters, so a cut-off "{0" does not
        // match.
        if (c == '{' && text.substr(i, 3) == "{0}") {
            out += parameter;
            i += 2;
        } else if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out += c;
            // Skips the second brace of the pair, so that "{{0}}" comes out as "{0}" and is not
            // taken for the placeholder.
            ++i;
        } else {
            if (c == '{' || c == '}') stray = true;
            out += c;
        }
    }
    if (stray) {
        Engine::Log::Warning(std::string(kTag) + "text " + Quoted(text) +
                             " has a brace that is neither {0} nor doubled; kept as written");
    }
    return out;
}

}  // namespace Quillmoor::Utils
