// Labels filled from a fixture table when they are created.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/localisation/LocalizableText.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/localisation/SystemLanguage.h"

using namespace Engine;
using Quillmoor::Utils::LocalizableText;
using Quillmoor::Utils::LocalizedStringHelper;
using Quillmoor::Utils::SystemLanguage;

namespace {

class LocalizableTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetResources(std::string(QM_TESTS_DIR) + "/game/localisation/fixtures");
        host.log().StartCapture();
        LocalizedStringHelper::ResetInstance();
    }
    void TearDown() override {
        LocalizedStringHelper::ResetInstance();
        SystemLanguage::SetOverride("");
    }

    // A label as a scene makes it: the text and the localisable part set, then awoken.
    Text* Label(const std::string& key, const std::string& parameter = "", bool withText = true) {
        host.world().BeginBatch();
        GameObject& go = GameObject::CreateUI(key);
        Text* text = withText ? &go.AddComponent<Text>() : nullptr;
        if (text) text->text = "scene text";
        auto& l = go.AddComponent<LocalizableText>();
        l.resourceKey = key;
        l.parameter = parameter;
        host.world().EndBatch();
        return text;
    }

    HeadlessHost host;
};

struct LabelCase {
    const char* language;
    const char* key;
    const char* parameter;
    const char* shown;
};

TEST_F(LocalizableTextTest, ShowsTheTableTextFormattedOrTheKeyItself) {
    const LabelCase cases[] = {
        {"en", "Play", "", "Play"},
        {"de", "Play", "", "Spielen"},
        {"de", "Level", "7", "Stufe 7"},
        {"en", "Braces", "x", "{0} is x"},
        {"de", "Braces", "x", "Braces"},  // not in the German table: the key
        {"en", "Level", "", "Level {0}"},  // no parameter: shown as written
        {"en", "Empty", "", "Empty"},  // an empty text counts as none
        {"en", "Missing.Key", "", "Missing.Key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        LocalizedStringHelper::ResetInstance();
        ASSERT_TRUE(SystemLanguage::SetOverride(c.language));
        Text* text = Label(c.key, c.parameter);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.shown);
    }
}

TEST_F(LocalizableTextTest, ActsOnceWhenCreatedAndWarnsWithoutALabel) {
    ASSERT_TRUE(SystemLanguage::SetOverride("en"));
    Text* text = Label("Play");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Play");
    text->text = "changed by code";
    host.StepFrames(3);
    EXPECT_EQ(text->text, "changed by code");

    // Built by code with the Text added afterwards: filled before its first frame.
    GameObject& late = GameObject::CreateUI("Late");
    late.AddComponent<LocalizableText>().resourceKey = "Play";
    Text& lateText = late.AddComponent<Text>();
    host.StepFrame();
    EXPECT_EQ(lateText.text, "Play");
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Warning), 0);

    // Built by code in a running world: the part wakes before its key is set, and the text set
    // beside it must survive.
    GameObject& live = GameObject::CreateUI("Live");
    Text& liveText = live.AddComponent<Text>();
    liveText.text = "Play";
    live.AddComponent<LocalizableText>().resourceKey = "Play";
    EXPECT_EQ(liveText.text, "Play");
    host.StepFrame();
    EXPECT_EQ(liveText.text, "Play");
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Warning), 0);

    Label("Play", "", false);
    host.StepFrame();
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Warning), 1);
}

}  // namespace
