// Keyboard focus: Tab in screen order, arrows by direction, Enter and Space to click, and
// widgets under a dialog left out.
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiDrawList.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace Engine;
using namespace UiTestKit;

namespace {

class FocusTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessHost> host = MakeHost();
    Canvas& canvas = MakeCanvas();
    // Made bottom first, so that screen order is not creation order.
    CountedButton bottom = MakeButton("Bottom", canvas.transform(), {540, 400});
    CountedButton topRight = MakeButton("TopRight", canvas.transform(), {800, 1500});
    CountedButton topLeft = MakeButton("TopLeft", canvas.transform(), {280, 1520});  // same row, a little higher
    EventSystem& events = canvas.eventSystem();

    void Press(Key k) {
        host->Key(k);
        host->StepFrame();
    }
    std::string Focused() const { return events.focused() ? events.focused()->gameObject().name() : "none"; }
};

TEST_F(FocusTest, TabWalksTheButtonsInScreenOrderAndWraps) {
    host->StepFrame();
    EXPECT_EQ(Focused(), "none");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        Press(Key::Tab);
        seen.push_back(Focused());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"TopLeft", "TopRight", "Bottom", "TopLeft"}));
    // Disabled and hidden buttons are passed over.
    topRight.button->interactable = false;
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "Bottom");
    bottom.button->gameObject().SetActive(false);
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "TopLeft");
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "TopLeft");
}

TEST_F(FocusTest, ArrowsMoveTowardsTheNearestButtonInThatDirection) {
    host->StepFrame();
    Press(Key::Down);  // arrows alone do not start focus: they may mean something else here
    EXPECT_EQ(Focused(), "none");
    Press(Key::Tab);
    Press(Key::Right);
    EXPECT_EQ(Focused(), "TopRight");
    Press(Key::Right);  // nothing further right: focus stays
    EXPECT_EQ(Focused(), "TopRight");
    Press(Key::Down);
    EXPECT_EQ(Focused(), "Bottom");
    Press(Key::Up);
    EXPECT_EQ(Focused(), "TopRight");  // the nearer of the two above, and more in line
    events.arrowNavigation = false;
    Press(Key::Left);
    EXPECT_EQ(Focused(), "TopRight");
}

// A pad has no Tab: its d-pad starts focus, moves it, and A clicks.
TEST_F(FocusTest, APadsDpadTakesFocusMovesItAndAClicks) {
    host->StepFrame();
    auto pad = [&](PadButton b) {
        host->world().QueuePad({b, true});
        host->StepFrame();
        host->world().QueuePad({b, false});
        host->StepFrame();
    };
    pad(PadButton::Down);
    EXPECT_EQ(Focused(), "TopLeft");
    pad(PadButton::Right);
    EXPECT_EQ(Focused(), "TopRight");
    pad(PadButton::Down);
    EXPECT_EQ(Focused(), "Bottom");
    pad(PadButton::A);
    EXPECT_EQ(*bottom.clicks, 1);
    EXPECT_EQ(*topLeft.clicks + *topRight.clicks, 0);
}

TEST_F(FocusTest, EnterAndSpaceClickTheFocusedButtonOnly) {
    host->StepFrame();
    Press(Key::Enter);
    Press(Key::Space);
    EXPECT_EQ(*topLeft.clicks + *topRight.clicks + *bottom.clicks, 0);
    topRight.button->Select();
    Press(Key::Enter);
    Press(Key::Space);
    EXPECT_EQ(*topRight.clicks, 2);
    EXPECT_EQ(topRight.button->CurrentState(), Selectable::State::Selected);
    EXPECT_EQ(topRight.button->gameObject().GetComponent<Image>()->tint, topRight.button->colors.selectedColor);
    int outlined = 0;
    for (const auto& item : CollectUiDrawList(host->world()))
        if (item.focused) {
            ++outlined;
            EXPECT_EQ(item.objectName, "TopRight");
        }
    EXPECT_EQ(outlined, 1);
    // A press somewhere else takes the focus away.
    host->PointerDown({100, 100});
    host->StepFrame();
    host->PointerUp({100, 100});
    host->StepFrame();
    EXPECT_EQ(Focused(), "none");
    Press(Key::Enter);
    EXPECT_EQ(*topRight.clicks, 2);
}

TEST_F(FocusTest, AnOpenDialogKeepsFocusOnItsOwnButtons) {
    host->StepFrame();
    bottom.button->Select();
    Canvas& dialogCanvas = MakeCanvas("DialogCanvas", 10);
    MakeImage("Dimmer", dialogCanvas.transform(), {540, 960}, {1080, 1920});
    auto ok = MakeButton("Ok", dialogCanvas.transform(), {540, 900});
    auto cancel = MakeButton("Cancel", dialogCanvas.transform(), {540, 700});
    host->StepFrame();
    // The covered button loses its focus; Enter cannot click under the dialog.
    EXPECT_EQ(Focused(), "none");
    Press(Key::Enter);
    EXPECT_EQ(*bottom.clicks, 0);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        Press(Key::Tab);
        seen.push_back(Focused());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Ok", "Cancel", "Ok"}));
    Press(Key::Enter);
    EXPECT_EQ(*ok.clicks, 1);
    // Closed, the screen's buttons come back.
    dialogCanvas.gameObject().SetActive(false);
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "TopLeft");
}

TEST(FocusInScrollView, FocusingAButtonOutOfSightScrollsItIntoView) {
    auto host = MakeHost();
    Canvas& canvas = MakeCanvas();
    Image& view = MakeImage("View", canvas.transform(), {540, 960}, {1080, 1000});
    ScrollRect& scroll = view.gameObject().AddComponent<ScrollRect>();
    GameObject& content = GameObject::CreateUI("Content", &view.transform());
    RectTransform& crt = content.rectTransform();
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 4000};
    scroll.content = &content;
    std::vector<CountedButton> levels;
    for (int i = 0; i < 10; ++i)
        levels.push_back(MakeButton("Level" + std::to_string(i + 1), content.transform(),
                                    {540, 3800.f - 400.f * static_cast<float>(i)}));
    // A header over the top of the view does not hide the view's buttons from the keyboard.
    MakeImage("Header", canvas.transform(), {540, 1460}, {1080, 100});
    host->StepFrame();
    EventSystem& events = canvas.eventSystem();
    EXPECT_EQ(events.FocusCandidates().size(), 10u);
    levels[9].button->Select();
    const Rect shown = levels[9].button->ScreenRect();
    const Rect v = scroll.ViewportScreenRect();
    EXPECT_GE(shown.y, v.y - 1e-3f);
    EXPECT_LE(shown.y + shown.height, v.y + v.height + 1e-3f);
    // Its bottom edge (200 - 50 above the content bottom at -2540) onto the view bottom at 460.
    EXPECT_NEAR(scroll.ScrollOffset(), 460 - (-2540 + 150), 1e-2f);
    host->Key(Key::Enter);
    host->StepFrame();
    EXPECT_EQ(*levels[9].clicks, 1);
}

}  // namespace
