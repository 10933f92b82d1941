// Which language the player's system speaks, as the language names the string-table index uses
// ("English", "German", "ChineseSimplified", "Unknown"). The codes <-> names table lives here alone.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Utils {

class SystemLanguage {
public:
    // What the platform reports when it cannot tell; the index may map it like any other name.
    static constexpr std::string_view unknownName = "Unknown";

    // Reads one environment variable; nothing when it is unset.
    using EnvReader = std::function<std::optional<std::string>(const char* variable)>;

    // The language name for a locale code ("de_DE.UTF-8", "pt-BR", "zh_TW", "de"), or for a
    // language name itself in any letter case ("german"); nothing when the code says no language
    // we know (including "C" and "POSIX").
    static std::optional<std::string> NameForCode(std::string_view code);

    // The main two- or three-letter code of a language name ("German" -> "de"); empty when the
    // name is not one we know.
    static std::string_view CodeForName(std::string_view name);

    // Every language name we can report, in table order, "Unknown" excluded.
    static std::vector<std::string_view> AllNames();

    // The system's preferred locales, most wanted first; the app fills them from its window
    // library at start-up, before the first lookup of a localised text.
    static void SetPreferredLocales(std::vector<std::string> codes);

    // A language chosen on the command line (a code such as "de" or a name such as "German");
    // false and nothing changed when the value names no language. An empty value clears it.
    static bool SetOverride(std::string_view codeOrName);
    // A language was chosen on the command line; it wins over the one stored in the settings.
    static bool HasOverride();

    // The language of this run: the override, else LC_ALL, LC_MESSAGES, LANG (the first one
    // that is set and not empty decides for the environment), else the first preferred locale
    // we know, else "Unknown".
    static std::string Detect();

    // The same rule over given sources, for tests and for the function above.
    static std::string Detect(std::optional<std::string_view> override, const EnvReader& env,
                              std::span<const std::string> preferredLocales);
};

}  // namespace Quillmoor::Utils
