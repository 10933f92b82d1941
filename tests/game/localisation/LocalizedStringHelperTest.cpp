// The string-table choice and its fallbacks (index, language table, English, the callers'
// defaults), lookups by key, and the parameter formatting of labels.
#include "game/localisation/LocalizedStringHelper.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "game/localisation/SystemLanguage.h"

using Quillmoor::Utils::LocalizedStringHelper;
using Quillmoor::Utils::SystemLanguage;

namespace {

// The trailing slash lets a fixture folder's name be appended directly, so "full" becomes the path
// ending in fixtures/localisation/full.
const std::string kFixtures = std::string(QM_TESTS_DIR) + "/fixtures/localisation/";

// A runtime whose resources are one fixture folder and whose log is captured.
class Host {
public:
    // Both pointers are filled in before the ScopedRuntime is made, so the scope never covers a
    // runtime that still lacks its log or its resource store. Echo is switched off because many
    // cases provoke errors on purpose.
    explicit Host(const std::string& fixture) : resources_(kFixtures + fixture) {
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
        runtime_.resources = &resources_;
        scope_ = std::make_unique<Engine::ScopedRuntime>(runtime_);
    }

    // Copies the captured lines whose level is exactly Error. Warnings are left out on purpose of
    // the count: the "full" fixture logs warnings for wrong-typed values even when a table loads
    // well, and they must not be taken for a failed load.
    std::vector<Engine::LogLine> Errors() const {
        std::vector<Engine::LogLine> errors;
        for (const Engine::LogLine& line : log_.Captured()) {
            if (line.level == Engine::LogLevel::Error) errors.push_back(line);
        }
        return errors;
    }

    Engine::Runtime& Runtime() { return runtime_; }

private:
    // The order of these members matters. Members are destroyed in reverse, so scope_ goes first,
    // while the log, the resources and the runtime it refers to still exist.
    Engine::Log log_;
    Engine::Resources resources_;
    Engine::Runtime runtime_;
    std::unique_ptr<Engine::ScopedRuntime> scope_;
};

// One row of the fallback table: a fixture folder and a language go in, and the table in use, one
// lookup and the reported error come out. The error is matched as a substring, so the rest of the
// message may change freely.
struct FallbackCase {
    const char* fixture;
    const char* language;
    std::string loaded;  // resource in use; empty when only the defaults are left
    std::string greeting;  // the lookup of "Greeting" with default "<default>"
    const char* error;  // a part of the one expected error, or nullptr for none
};

}  // namespace

// A fault in the index or in a language table must cost no more than that table. For "full" with
// Spanish, the index names LocalizedStrings/Missing, which is not there, so one error is logged,
// the English table is loaded and "Greeting" gives "Hello". With "no-english" the same request has
// nothing to fall back on, so LoadedResource is empty and the caller's "<default>" comes back.
TEST(LocalizedStringHelperTest, ChoosesTheTableAndFallsBackOnEveryFault) {
    const std::string en = "LocalizedStrings/LocalizedStringsEN";
    const std::string de = "LocalizedStrings/LocalizedStringsDE";
    const std::vector<FallbackCase> cases = {
        {"full", "English", en, "Hello", nullptr},
        {"full", "German", de, "Hallo", nullptr},
        {"full", "French", en, "Hello", nullptr},  // empty path in the index
        {"full", "Japanese", en, "Hello", nullptr},  // no member in the index
        {"full", "Unknown", en, "Hello", nullptr},
        {"full", "Italian", en, "Hello", "maps Italian to a number"},
        {"full", "Spanish", en, "Hello", "\"LocalizedStrings/Missing\" is missing"},
        {"full", "Polish", en, "Hello", "\"LocalizedStrings/Broken\" is not valid JSON"},
        {"full", "Russian", en, "Hello", "\"LocalizedStrings/Array\" is a JSON array"},
        {"full", "Turkish", en, "Hello", "not a usable resource name"},
        {"no-index", "German", en, "Hello", "\"LocalizedStrings/LocalizedStrings\" is missing"},
        {"bad-index", "German", en, "Hello", "\"LocalizedStrings/LocalizedStrings\" is not valid JSON"},
        {"array-index", "German", en, "Hello", "\"LocalizedStrings/LocalizedStrings\" is a JSON string"},
        {"no-english", "German", de, "Hallo", nullptr},
        {"no-english", "Spanish", "", "<default>", "\"LocalizedStrings/LocalizedStringsEN\" is missing"},
        {"bad-english", "Spanish", "", "<default>", "\"LocalizedStrings/LocalizedStringsEN\" is not valid JSON"},
        {"no-such-folder", "German", "", "<default>", "\"LocalizedStrings/LocalizedStrings\" is missing"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " / " + c.language);
        // The host has to exist before the helper, whose constructor reads the tables and logs
        // through the current runtime. A new host for each case also starts with an empty log, so
        // the error counts do not add up across cases.
        Host host(c.fixture);
        const LocalizedStringHelper helper(c.language);
        EXPECT_EQ(helper.LoadedResource(), c.loaded);
        EXPECT_EQ(helper.LocalizedString("Greeting", "<default>"), c.greeting);
        const std::vector<Engine::LogLine> errors = host.Errors();
        if (c.error == nullptr) {
            // The streamed message is evaluated only when the expectation fails, that is when
            // errors is not empty, so front() always has an element to return.
            EXPECT_TRUE(errors.empty()) << errors.front().text;
            continue;
        }
        // One error per broken resource; a missing folder loses both the index and English.
        ASSERT_EQ(errors.size(), std::string(c.fixture) == "no-such-folder" ? 2u : 1u);
        // The size check above returns from the test on a mismatch, which keeps errors[0] in
        // range. For "no-such-folder" this first error is the one about the index, as the index is
        // read before the English table.
        EXPECT_NE(errors[0].text.find(c.error), std::string::npos) << errors[0].text;
    }
}

// The runtime gets a log but its resources are never assigned. Building the helper must still
// succeed, report the absence in a single error, and leave lookups answering with the caller's
// default.
TEST(LocalizedStringHelperTest, WithoutAResourceStoreOnlyDefaultsAreLeft) {
    Engine::Log log;
    log.SetEcho(false);
    log.StartCapture();
    Engine::Runtime runtime;
    runtime.log = &log;
    Engine::ScopedRuntime scope(runtime);
    const LocalizedStringHelper helper("German");
    EXPECT_EQ(helper.LocalizedString("Greeting", "Greeting"), "Greeting");
    EXPECT_EQ(log.CountAtLeast(Engine::LogLevel::Error), 1);
}

// Both helpers live side by side under one host, which shows that each keeps its own table:
// "Greeting" is found in the German one while "Only.English" is found in the English one alone.
TEST(LocalizedStringHelperTest, LookupsReadOnlyNonEmptyStringsOfTheChosenTable) {
    Host host("full");
    const LocalizedStringHelper german("German");
    const LocalizedStringHelper english("English");
    // The rows hold references to the helpers, so german and english must be declared before the
    // table and outlive it. An empty found means the lookup must miss.
    struct Lookup {
        const LocalizedStringHelper& helper;
        const char* key;
        std::optional<std::string> found;
    };
    const std::vector<Lookup> lookups = {
        {german, "Greeting", "Hallo"},
        {german, "greeting", std::nullopt},  // keys match exactly
        {german, "Only.English", std::nullopt},  // no per-key fallback into English
        {german, "Empty", std::nullopt},
        {german, "Number", std::nullopt},  // a number where a string belongs
        {german, "Menu.Play", "Spielen"},  // dots belong to the key
        {english, "Menu.Play", std::nullopt},  // and do not reach into nested objects
        {english, "Menu", std::nullopt},
        {english, "Only.English", "Only in English"},
        {english, "", std::nullopt},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(l.helper.Find(l.key), l.found) << l.key;
        // A miss has to hand back the caller's default unchanged, an empty default included. For
        // the German key "Empty", Find gives nullopt, so the first call must return "dflt" and the
        // second "".
        EXPECT_EQ(l.helper.LocalizedString(l.key, "dflt"), l.found.value_or("dflt")) << l.key;
        EXPECT_EQ(l.helper.LocalizedString(l.key, ""), l.found.value_or("")) << l.key;
    }
}

// Asking for English loads the index and the English table without any fallback, so the warnings
// seen here come from the wrong-typed values themselves.
TEST(LocalizedStringHelperTest, WrongTypedValuesAreReportedOnceAsAWarning) {
    Engine::Log log;
    log.SetEcho(false);
    log.StartCapture();
    Engine::Resources resources(kFixtures + "full");
    Engine::Runtime runtime;
    runtime.log = &log;
    runtime.resources = &resources;
    Engine::ScopedRuntime scope(runtime);
    const LocalizedStringHelper helper("English");
    // One warning per resource, naming it and the keys that were passed over.
    std::vector<std::string> warnings;
    for (const Engine::LogLine& line : log.Captured()) {
        if (line.level == Engine::LogLevel::Warning) warnings.push_back(line.text);
    }
    // Exactly two, even though three values are passed over: "Number" and "Menu" sit in the same
    // table and share one warning. Stopping here on a mismatch also keeps warnings[i] below in
    // range.
    ASSERT_EQ(warnings.size(), 2u);
    // The rows follow the order of loading, the index first and then the table it leads to. Each
    // row lists the parts that must all occur in one message.
    const std::vector<std::vector<std::string>> expected = {
        {"\"LocalizedStrings/LocalizedStrings\"", "Italian"},
        {"\"LocalizedStrings/LocalizedStringsEN\"", "Number", "Menu"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        for (const std::string& part : expected[i]) {
            EXPECT_NE(warnings[i].find(part), std::string::npos) << warnings[i] << " lacks " << part;
        }
    }
    // The number stored for Italian is an error only when Italian is the language asked for, as in
    // the fallback cases. For English it stays a warning.
    EXPECT_EQ(log.CountAtLeast(Engine::LogLevel::Error), 0);
}

// The instance and the language override are both process-wide, so the order of the calls matters:
// reset, set the override, then ask for the instance. The override is read when the instance is
// built, not at each lookup.
TEST(LocalizedStringHelperTest, InstanceIsBuiltOnFirstUseForTheDetectedLanguage) {
    Host host("full");
    LocalizedStringHelper::ResetInstance();
    ASSERT_TRUE(SystemLanguage::SetOverride("de"));
    // A lookup before any label exists builds the instance on the spot.
    EXPECT_EQ(LocalizedStringHelper::Instance().LocalizedString("Greeting", ""), "Hallo");
    // Two calls must give the same address, so the second one does not build another helper.
    EXPECT_EQ(&LocalizedStringHelper::Instance(), &LocalizedStringHelper::Instance());
    EXPECT_EQ(LocalizedStringHelper::Instance().LanguageName(), "German");

    // Chosen once per run: a later change of language does not reload the table.
    ASSERT_TRUE(SystemLanguage::SetOverride("en"));
    // Still the German text, although the override is now English. It takes the reset on the next
    // line for the following call to build a helper from the English table.
    EXPECT_EQ(LocalizedStringHelper::Instance().LocalizedString("Greeting", ""), "Hallo");
    LocalizedStringHelper::ResetInstance();
    EXPECT_EQ(LocalizedStringHelper::Instance().LocalizedString("Greeting", ""), "Hello");

    // Drops the instance built under this host and clears the override, so that tests running
    // later in the same process start from neither.
    LocalizedStringHelper::ResetInstance();
    SystemLanguage::SetOverride("");
}

TEST(LocalizedStringHelperTest, FormatReplacesThePlaceholderAndUndoublesBraces) {
    struct FormatCase {
        const char* text;
        const char* parameter;
        const char* expected;
        // Whether a brace that is neither doubled nor part of {0} is reported. Such a brace is
        // kept as written.
        bool warns;
    };
    // Doubled braces are taken before the placeholder. In "{{0}} is written {0}" the "{{" becomes
    // "{", the 0 is copied and the "}}" becomes "}", so the first group ends up as a literal {0}
    // and only the last one takes the parameter "x".
    const std::vector<FormatCase> cases = {
        {"Level {0}", "7", "Level 7", false},
        {"{0} and {0}", "ab", "ab and ab", false},
        {"No placeholder here", "7", "No placeholder here", false},
        {"{{0}} is written {0}", "x", "{0} is written x", false},
        {"{{literal}}", "x", "{literal}", false},
        {"Saved: {0}", "/home/a/{0}.png", "Saved: /home/a/{0}.png", false},  // the parameter is not re-read
        {"", "x", "", false},
        {"{1} and { and }", "x", "{1} and { and }", true},
        {"ends with {", "x", "ends with {", true},
    };
    // Each case gets its own log, so the warning count starts from zero. Format is static and
    // needs no table, hence no resources in this runtime.
    for (const FormatCase& c : cases) {
        Engine::Log log;
        log.SetEcho(false);
        log.StartCapture();
        Engine::Runtime runtime;
        runtime.log = &log;
        Engine::ScopedRuntime scope(runtime);
        EXPECT_EQ(LocalizedStringHelper::Format(c.text, c.parameter), c.expected) << c.text;
        // At most one warning per text: "{1} and { and }" has four stray braces and must still
        // count as 1.
        EXPECT_EQ(log.CountAtLeast(Engine::LogLevel::Warning), c.warns ? 1 : 0) << c.text;
    }
}
