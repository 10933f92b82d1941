// Typing into a text field: focus, typed text, filtering, Backspace, and the end of an edit.
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace Engine;
using namespace UiTestKit;

namespace {

// Text is queued on the world and a frame stepped, and the field takes it in only while it is
// being edited. A tap, Select or Tab begins an edit; Enter or a press elsewhere ends it, and the
// listener then adds the final text to ended, which lets the tests count the ends as well as read
// them.
class InputFieldTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessHost> host = MakeHost();
    Canvas& canvas = MakeCanvas();
    // Initialised after canvas, which MakeField needs, and before ended: the listener only stores
    // this and touches ended when an edit finishes, so the order holds as long as no edit ends
    // during construction.
    InputField& field = MakeField();
    std::vector<std::string> ended;

    InputField& MakeField() {
        GameObject& go = MakeRect("LevelNumber", canvas.transform(), {540, 960}, {400, 100});
        go.AddComponent<Image>();
        InputField& f = go.AddComponent<InputField>();
        GameObject& label = MakeRect("Text", go.transform(), {200, 50}, {380, 90});
        f.textComponent = &label.AddComponent<Text>();
        GameObject& hint = MakeRect("Placeholder", go.transform(), {200, 50}, {380, 90});
        f.placeholder = &hint.AddComponent<Text>();
        f.contentType = InputField::ContentType::IntegerNumber;
        f.onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
        return f;
    }
    void Type(const std::string& text) {
        UiInput::QueueText(host->world(), text);
        host->StepFrame();
    }
    void Press(Key k) {
        host->Key(k);
        host->StepFrame();
    }
};

TEST_F(InputFieldTest, AcceptsAWholeNumberTypedAfterAClick) {
    host->StepFrame();
    Type("12");  // not focused: ignored
    EXPECT_EQ(field.text(), "");
    host->Tap({540, 960});
    EXPECT_TRUE(field.isEditing());
    Type("-");
    // The minus typed before stays because it came first; of this string only 1, 2, 3 and 4 pass,
    // giving -1234.
    Type("12a-3 .4");  // letters, a later minus, spaces and points are left out
    EXPECT_EQ(field.text(), "-1234");
    EXPECT_EQ(field.textComponent->text, "-1234");
    EXPECT_FALSE(field.placeholder->enabled());
    Press(Key::Backspace);
    Press(Key::Backspace);
    EXPECT_EQ(field.text(), "-12");
    Press(Key::Space);  // taken by the field, not a click
    Press(Key::Enter);
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(ended, (std::vector<std::string>{"-12"}));
    EXPECT_EQ(canvas.eventSystem().focused(), nullptr);
    Type("5");
    EXPECT_EQ(field.text(), "-12");
    // Emptied, the placeholder shows again.
    field.SetText("");
    EXPECT_TRUE(field.placeholder->enabled());
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEditOnce) {
    host->StepFrame();
    field.Select();
    Type("40");
    host->Tap({100, 100});
    // The further frames would show a second end of the same edit.
    host->StepFrames(2);
    EXPECT_EQ(ended, (std::vector<std::string>{"40"}));
    EXPECT_FALSE(field.isEditing());
}

TEST_F(InputFieldTest, TabReachesTheFieldAndStandardTextKeepsWholeCharacters) {
    field.contentType = InputField::ContentType::Standard;
    // The limit counts characters, not bytes: h, é, the space and l are four characters in five
    // bytes, and the dropped control character uses up none of it.
    field.characterLimit = 4;
    host->StepFrame();
    Press(Key::Tab);
    EXPECT_TRUE(field.isEditing());
    Type("h\xc3\xa9 \x01llo");  // a control character never enters
    EXPECT_EQ(field.text(), "h\xc3\xa9 l");
    Press(Key::Backspace);
    Press(Key::Backspace);
    EXPECT_EQ(field.text(), "h\xc3\xa9");
    // Removes both bytes of the é; taking only one would leave broken UTF-8.
    Press(Key::Backspace);
    EXPECT_EQ(field.text(), "h");
}

}  // namespace
