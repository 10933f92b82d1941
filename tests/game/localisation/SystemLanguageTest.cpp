// Locale codes from the environment, the window library and the command line become the language
// names of the string-table index.
#include "game/localisation/SystemLanguage.h"

#include <gtest/gtest.h>

#include <map>

using Quillmoor::Utils::SystemLanguage;

namespace {

// One set of inputs for Detect. An override of nullopt means none was given, and what names the
// case when it fails.
struct DetectCase {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> preferred;
    std::optional<std::string_view> override;
    std::string expected;
};

// Stands in for the process environment. The map is captured by reference, so it must outlive the
// returned reader. A variable set to "" comes back as an empty string and not as nullopt, which
// leaves it to Detect to treat it as unset.
SystemLanguage::EnvReader Reader(const std::map<std::string, std::string>& env) {
    return [&env](const char* variable) -> std::optional<std::string> {
        const auto it = env.find(variable);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

TEST(SystemLanguageTest, DetectsFromOverrideEnvironmentAndPreferredLocales) {
    // The override comes first, then the environment, then the preferred list. Among the variables
    // the first non-empty one settles the matter: with LC_ALL "C" and LANG "de_DE.UTF-8", LANG is
    // not consulted, and as the preferred list is empty the result is "Unknown" and not "German".
    // A variable that names no known language still hands over to the preferred list, as
    // "eo_XX.UTF-8" with "tr" gives "Turkish".
    const std::vector<DetectCase> cases = {
        {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, {}, std::nullopt, "German"},
        {"LC_MESSAGES before LANG",
         {{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}},
         {},
         std::nullopt,
         "Russian"},
        {"LC_ALL before all",
         {{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "fr_FR"}},
         {},
         std::nullopt,
         "Portuguese"},
        {"empty variable is unset", {{"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, {}, std::nullopt, "Spanish"},
        {"environment before preferred", {{"LANG", "it_IT"}}, {"fr-FR"}, std::nullopt, "Italian"},
        {"C locale asks the preferred list", {{"LANG", "C.UTF-8"}}, {"uk-UA"}, std::nullopt, "Ukrainian"},
        {"first known preferred locale", {}, {"xx-XX", "", "pl-PL", "de-DE"}, std::nullopt, "Polish"},
        {"unknown language asks the preferred list", {{"LANG", "eo_XX.UTF-8"}}, {"tr"}, std::nullopt, "Turkish"},
        {"first set variable decides", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, {}, std::nullopt, "Unknown"},
        {"POSIX with nothing else", {{"LANG", "POSIX"}}, {}, std::nullopt, "Unknown"},
        {"nothing at all", {}, {}, std::nullopt, "Unknown"},
        {"override code beats environment", {{"LANG", "fr_FR.UTF-8"}}, {"es"}, "de", "German"},
        {"override by name", {{"LANG", "fr_FR.UTF-8"}}, {}, "Russian", "Russian"},
        {"unrecognised override is ignored", {{"LANG", "fr_FR.UTF-8"}}, {}, "xx", "French"},
    };
    for (const DetectCase& c : cases) {
        // All three sources are passed in, so the locale of the machine running the tests plays no
        // part.
        EXPECT_EQ(SystemLanguage::Detect(c.override, Reader(c.env), c.preferred), c.expected) << c.what;
    }
}

TEST(SystemLanguageTest, MapsLocaleCodesToLanguageNames) {
    // Case, separator, encoding and modifier do not matter, and the region is ignored for
    // languages such as German. Chinese is the exception: TW, HK or the script Hant gives the
    // traditional form, and a script outranks the region, so "zh-Hans-HK" is simplified. Full
    // language names are accepted as well, but "Unknown" is not one of them.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"en_US.UTF-8", "English"},
        {"en", "English"},
        {"de-AT", "German"},
        {"TR_tr", "Turkish"},
        {"sr_RS@latin", "SerboCroatian"},
        {"hr_HR", "SerboCroatian"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"nn", "Norwegian"},
        {"iw_IL", "Hebrew"},
        {"zh", "ChineseSimplified"},
        {"zh_CN.GB2312", "ChineseSimplified"},
        {"zh-Hans-HK", "ChineseSimplified"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"german", "German"},
        {"ChineseTraditional", "ChineseTraditional"},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"", std::nullopt},
        {".UTF-8", std::nullopt},
        {"1234", std::nullopt},
        {"xx_YY", std::nullopt},
        {"Unknown", std::nullopt},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(SystemLanguage::NameForCode(code), expected) << code;
    }
}

// The round trip starts from the names because several codes may share one, as "sr" and "hr" do.
// The code chosen for a name must lead back to that same name.
TEST(SystemLanguageTest, EveryNameHasACodeThatMapsBack) {
    for (std::string_view name : SystemLanguage::AllNames()) {
        const std::string_view code = SystemLanguage::CodeForName(name);
        ASSERT_FALSE(code.empty()) << name;
        EXPECT_EQ(SystemLanguage::NameForCode(code), std::string(name)) << code;
    }
    EXPECT_TRUE(SystemLanguage::CodeForName("Klingon").empty());
}

TEST(SystemLanguageTest, OverrideSetterAcceptsOnlyKnownLanguages) {
    // The override is kept between calls, and Detect without arguments takes it into account.
    ASSERT_TRUE(SystemLanguage::SetOverride("uk"));
    EXPECT_EQ(SystemLanguage::Detect(), "Ukrainian");
    EXPECT_FALSE(SystemLanguage::SetOverride("qq"));
    EXPECT_EQ(SystemLanguage::Detect(), "Ukrainian") << "a refused value keeps the earlier override";
    EXPECT_TRUE(SystemLanguage::SetOverride("Italian"));
    EXPECT_EQ(SystemLanguage::Detect(), "Italian");
    // The empty value is accepted too, although it names no language. The tests end with it so
    // that the override does not carry over into the next one.
    EXPECT_TRUE(SystemLanguage::SetOverride(""));
}
