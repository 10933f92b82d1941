// The string table of this run's language, loaded once from the built-in resources, and lookups
// in it by key. Any fault in the tables ends in English, then in the callers' own defaults.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Quillmoor::Utils {

class LocalizedStringHelper {
public:
    static constexpr std::string_view indexResource = "LocalizedStrings/LocalizedStrings";
    static constexpr std::string_view englishResource = "LocalizedStrings/LocalizedStringsEN";

    // The one instance; built on first use for the language SystemLanguage::Detect() reports,
    // from the resources of the current runtime.
    static LocalizedStringHelper& Instance();

    // Drops the instance so that the next Instance() loads again; for tests and for a host that
    // swaps runtimes. Never needed in a normal run.
    static void ResetInstance();

    // Loads the table for a language name of the index ("German"), as Instance() does.
    explicit LocalizedStringHelper(std::string_view languageName);

    // The table's text for `key`, or `defaultString` when the key is absent, not a string or empty.
    std::string LocalizedString(std::string_view key, std::string_view defaultString) const;

    // The same lookup for callers whose default is "no text" and who must tell it from "".
    std::optional<std::string> Find(std::string_view key) const;

    // The text with each "{0}" replaced by `parameter` and each doubled brace made single, as a
    // label with a parameter shows it (a label whose parameter is empty shows its text as it is,
    // without this). Any other brace is kept as written, with a warning.
    static std::string Format(std::string_view text, std::string_view parameter);

    // Which table is in use (a resource name), or empty when none could be loaded.
    const std::string& LoadedResource() const { return loadedResource_; }
    const std::string& LanguageName() const { return languageName_; }

private:
    bool LoadTable(std::string_view resource, const std::string& what, std::string_view fallback);

    static std::unique_ptr<LocalizedStringHelper>& Holder();

    // The loaded table; while the instance is being built it first holds the language index.
    nlohmann::json _stringsJson = nlohmann::json::object();
    std::string loadedResource_;
    std::string languageName_;
};

}  // namespace Quillmoor::Utils
