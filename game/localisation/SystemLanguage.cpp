// Locale codes from the environment, the window library or the command line, turned into the
// language names of the string-table index. One table below holds every code we recognise.
#include "game/localisation/SystemLanguage.h"

#include <algorithm>
#include <cstdlib>

namespace Quillmoor::Utils {

namespace {

struct LanguageCodes {
    std::string_view name;
    std::string_view code;  // the main ISO 639 code, reported by CodeForName
    std::string_view alsoCodes[3];  // older or sibling codes for the same name; unused ones empty
};

// Names as the platform's language enumeration spells them in English. Chinese is told apart by
// script or region (see ChineseName); "zh" alone counts as simplified, the common case.
constexpr LanguageCodes kLanguages[] = {
    {"Afrikaans", "af", {}},
    {"Arabic", "ar", {}},
    {"Basque", "eu", {}},
    {"Belarusian", "be", {}},
    {"Bulgarian", "bg", {}},
    {"Catalan", "ca", {}},
    {"ChineseSimplified", "zh", {}},
    {"ChineseTraditional", "zh-Hant", {}},
    {"Czech", "cs", {}},
    {"Danish", "da", {}},
    {"Dutch", "nl", {}},
    {"English", "en", {}},
    {"Estonian", "et", {}},
    {"Faroese", "fo", {}},
    {"Finnish", "fi", {}},
    {"French", "fr", {}},
    {"German", "de", {}},
    {"Greek", "el", {}},
    {"Hebrew", "he", {"iw"}},
    {"Hindi", "hi", {}},
    {"Hungarian", "hu", {}},
    {"Icelandic", "is", {}},
    {"Indonesian", "id", {"in"}},
    {"Italian", "it", {}},
    {"Japanese", "ja", {}},
    {"Korean", "ko", {}},
    {"Latvian", "lv", {}},
    {"Lithuanian", "lt", {}},
    {"Norwegian", "nb", {"no", "nn"}},
    {"Polish", "pl", {}},
    {"Portuguese", "pt", {}},
    {"Romanian", "ro", {"mo"}},
    {"Russian", "ru", {}},
    {"SerboCroatian", "sr", {"hr", "bs", "sh"}},
    {"Slovak", "sk", {}},
    {"Slovenian", "sl", {}},
    {"Spanish", "es", {}},
    {"Swedish", "sv", {}},
    {"Thai", "th", {}},
    {"Turkish", "tr", {}},
    {"Ukrainian", "uk", {}},
    {"Vietnamese", "vi", {}},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

bool IsAsciiLetters(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// "zh_TW", "zh-Hant-HK", "zh_CN.GB2312": traditional by script Hant or by the regions that write it.
std::string_view ChineseName(const std::vector<std::string>& subtags) {
    for (const std::string& tag : subtags) {
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo") return "ChineseTraditional";
        if (tag == "hans" || tag == "cn" || tag == "sg") return "ChineseSimplified";
    }
    return "ChineseSimplified";
}

const LanguageCodes* FindByLanguageCode(std::string_view code) {
    for (const LanguageCodes& entry : kLanguages) {
        if (entry.name == "ChineseTraditional") continue;  // reached through ChineseName only
        if (entry.code == code) return &entry;
        for (std::string_view also : entry.alsoCodes) {
            if (!also.empty() && also == code) return &entry;
        }
    }
    return nullptr;
}

std::optional<std::string> EnvironmentVariable(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::vector<std::string>& PreferredLocales() {
    static std::vector<std::string> locales;
    return locales;
}

std::optional<std::string>& OverrideName() {
    static std::optional<std::string> name;
    return name;
}

}  // namespace

std::optional<std::string> SystemLanguage::NameForCode(std::string_view code) {
    const std::string lowered = Lower(code);
    for (const LanguageCodes& entry : kLanguages) {
        if (Lower(entry.name) == lowered) return std::string(entry.name);
    }
    // A POSIX locale: language[_territory][.codeset][@modifier]; or a tag: language[-script][-region].
    std::string_view rest = lowered;
    rest = rest.substr(0, rest.find_first_of(".@"));
    std::vector<std::string> parts;
    while (!rest.empty()) {
        const size_t cut = rest.find_first_of("_-");
        parts.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (parts.empty() || !IsAsciiLetters(parts.front())) return std::nullopt;
    const std::string& language = parts.front();
    if (language == "c" || language == "posix") return std::nullopt;
    if (language == "zh") {
        return std::string(ChineseName({parts.begin() + 1, parts.end()}));
    }
    if (const LanguageCodes* entry = FindByLanguageCode(language)) return std::string(entry->name);
    return std::nullopt;
}

std::string_view SystemLanguage::CodeForName(std::string_view name) {
    for (const LanguageCodes& entry : kLanguages) {
        if (entry.name == name) return entry.code;
    }
    return {};
}

std::vector<std::string_view> SystemLanguage::AllNames() {
    std::vector<std::string_view> names;
    for (const LanguageCodes& entry : kLanguages) names.push_back(entry.name);
    return names;
}

void SystemLanguage::SetPreferredLocales(std::vector<std::string> codes) { PreferredLocales() = std::move(codes); }

bool SystemLanguage::SetOverride(std::string_view codeOrName) {
    if (codeOrName.empty()) {
        OverrideName().reset();
        return true;
    }
    std::optional<std::string> name = NameForCode(codeOrName);
    if (!name) return false;
    OverrideName() = std::move(name);
    return true;
}

bool SystemLanguage::HasOverride() { return OverrideName().has_value(); }

std::string SystemLanguage::Detect() {
    const std::optional<std::string>& override = OverrideName();
    return Detect(override ? std::optional<std::string_view>(*override) : std::nullopt, EnvironmentVariable,
                  PreferredLocales());
}

std::string SystemLanguage::Detect(std::optional<std::string_view> override, const EnvReader& env,
                                   std::span<const std::string> preferredLocales) {
    if (override) {
        if (std::optional<std::string> name = NameForCode(*override)) return *name;
    }
    // As the C library does, the first variable that is set decides; "C", "POSIX" or a language
    // we do not know say nothing about the player, so the window library's list is asked next.
    if (env) {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const std::optional<std::string> value = env(variable);
            if (!value || value->empty()) continue;
            if (std::optional<std::string> name = NameForCode(*value)) return *name;
            break;
        }
    }
    for (const std::string& locale : preferredLocales) {
        if (std::optional<std::string> name = NameForCode(locale)) return *name;
    }
    return std::string(unknownName);
}

}  // namespace Quillmoor::Utils
