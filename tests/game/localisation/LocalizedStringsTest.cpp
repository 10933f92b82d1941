// The shipped string tables: the index names only known languages and existing tables, and every
// table has every English key, with a non-empty text and the same placeholders.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Resources.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/localisation/SystemLanguage.h"

using Quillmoor::Utils::LocalizedStringHelper;
using Quillmoor::Utils::SystemLanguage;

namespace {

// Puts a runtime over the real assets folder, with the log captured. The tables are also read
// directly through LoadObject, because the helper falls back to English and would hide a missing
// or broken table.
class ShippedTables : public ::testing::Test {
protected:
    ShippedTables() : resources_(std::string(QM_SOURCE_DIR) + "/assets"), scope_(MakeRuntime()) {}

    // Called from the initialiser of scope_, the last member, so log_, resources_ and runtime_ are
    // already constructed when it uses them. Moving scope_ above any of them would break this.
    Engine::Runtime& MakeRuntime() {
        log_.SetEcho(false);
        log_.StartCapture();
        runtime_.log = &log_;
        runtime_.resources = &resources_;
        return runtime_;
    }

    // The resource parsed as a JSON object; a test failure naming it otherwise.
    nlohmann::json LoadObject(std::string_view name) {
        const std::optional<std::string> text = resources_.LoadText(name);
        if (!text) {
            // ADD_FAILURE records the failure without leaving the function. The empty object
            // returned lets the caller carry on and report the other tables too.
            ADD_FAILURE() << name << " is missing";
            return nlohmann::json::object();
        }
        // With exceptions turned off, invalid JSON gives a discarded value, for which is_object()
        // is false. Broken text and a well-formed array or string therefore end in the same
        // failure below.
        nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
        if (!parsed.is_object()) {
            ADD_FAILURE() << name << " is not a JSON object";
            return nlohmann::json::object();
        }
        return parsed;
    }

    Engine::Log log_;
    Engine::Resources resources_;
    Engine::Runtime runtime_;
    Engine::ScopedRuntime scope_;
};

// Every brace group of a text ("{0}", "{{", "}}"), in order; a stray single brace shows as itself.
std::multiset<std::string> Placeholders(const std::string& text) {
    // A multiset compares how often each group occurs and not where, so a translation may move {0}
    // within the sentence but may not drop or repeat it.
    std::multiset<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{' && text[i] != '}') continue;
        // The doubled brace is tested first, as in formatting. "{{0}} is {0}" therefore yields
        // "{{", "}}" and "{0}", and the first group is not mistaken for a placeholder.
        if (i + 1 < text.size() && text[i + 1] == text[i]) {
            found.insert(text.substr(i, 2));
            ++i;
        } else if (text[i] == '{' && text.compare(i, 3, "{0}") == 0) {
            found.insert("{0}");
            i += 2;
        } else {
            // What reaches this branch is a lone brace, so "{1}" is recorded as "{" and "}".
            found.insert(std::string(1, text[i]));
        }
    }
    return found;
}

}  // namespace

TEST_F(ShippedTables, EnglishTableIsWellFormed) {
    const nlohmann::json english = LoadObject(LocalizedStringHelper::englishResource);
    // An empty table would let the loop over its items pass without checking anything, so the test
    // stops here.
    ASSERT_FALSE(english.empty());
    // The code asks for these keys by name; the rest belong to labels.
    for (const char* key :
         {"GameScreen.Header.Moves", "Share.Message", "Share.Saved", "GameScreen.Error.LevelNotLoaded",
          "Notification.Daily.Title", "Notification.Daily.Message"}) {
        EXPECT_TRUE(english.contains(key)) << key;
    }
    for (const auto& [key, value] : english.items()) {
        // Must stop the test, since get<std::string>() below throws on a value of another type.
        ASSERT_TRUE(value.is_string()) << key;
        EXPECT_FALSE(value.get<std::string>().empty()) << key;
        const std::multiset<std::string> braces = Placeholders(value.get<std::string>());
        // Doubled braces are stored as separate two-character entries, so these two counts see
        // lone braces alone.
        EXPECT_EQ(braces.count("{"), 0u) << key;
        EXPECT_EQ(braces.count("}"), 0u) << key;
    }
}

// Walks each table in both directions, first the English keys and then the table's own, so that
// the two key sets must be equal.
TEST_F(ShippedTables, EveryIndexedTableHasEveryEnglishKeyWithTheSamePlaceholders) {
    const nlohmann::json english = LoadObject(LocalizedStringHelper::englishResource);
    const nlohmann::json index = LoadObject(LocalizedStringHelper::indexResource);
    const std::vector<std::string_view> known = SystemLanguage::AllNames();
    // A lower bound, so that an index that lost its entries cannot pass with a loop that hardly
    // runs.
    EXPECT_GE(index.size(), 10u);
    std::set<std::string> paths;
    for (const auto& [language, pathValue] : index.items()) {
        SCOPED_TRACE(language);
        EXPECT_TRUE(language == SystemLanguage::unknownName ||
                    std::find(known.begin(), known.end(), language) != known.end())
            << "not a language name the platform reports";
        ASSERT_TRUE(pathValue.is_string());
        const std::string path = pathValue.get<std::string>();
        ASSERT_FALSE(path.empty());
        // insert reports false in second when the path is already in the set, which means two
        // languages share one table.
        EXPECT_TRUE(paths.insert(path).second) << path << " is named twice";
        const nlohmann::json table = LoadObject(path);
        for (const auto& [key, englishText] : english.items()) {
            const auto member = table.find(key);
            if (member == table.end() || !member->is_string()) {
                ADD_FAILURE() << path << " lacks a text for " << key;
                continue;
            }
            const std::string text = member->get<std::string>();
            EXPECT_FALSE(text.empty()) << path << " " << key;
            EXPECT_EQ(Placeholders(text), Placeholders(englishText.get<std::string>())) << path << " " << key;
        }
        for (const auto& [key, value] : table.items()) {
            EXPECT_TRUE(english.contains(key)) << path << " has " << key << ", which English lacks";
        }
    }
    EXPECT_TRUE(index.contains("English"));
}

// Here the tables go through the helper itself, as in the game, one helper for each language of
// the index.
TEST_F(ShippedTables, EveryIndexedLanguageLoadsWithoutAComplaint) {
    const nlohmann::json index = LoadObject(LocalizedStringHelper::indexResource);
    for (const auto& [language, path] : index.items()) {
        const LocalizedStringHelper helper(language);
        // Equal to the indexed path only if the language's own table was taken. After a fallback
        // this would be the English resource.
        EXPECT_EQ(helper.LoadedResource(), path.get<std::string>()) << language;
        EXPECT_EQ(helper.LocalizedString("MainMenu.Play", "").empty(), false) << language;
    }
    // The fixture's log gathers the lines of all helpers made in the loop, so one check at the end
    // covers them, errors included.
    EXPECT_EQ(log_.CountAtLeast(Engine::LogLevel::Warning), 0);
}
