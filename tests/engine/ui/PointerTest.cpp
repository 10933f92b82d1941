// Pointer routing over widgets: what gets the click, what does not, and when a press becomes a
// scroll instead.
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace Engine;
using namespace UiTestKit;

namespace {

class PointerTest : public ::testing::Test {
protected:
    // A 540 x 960 window: screen pixels are half the canvas units.
    std::unique_ptr<HeadlessHost> host = MakeHost(540, 960);
    Canvas& canvas = MakeCanvas();

    void Press(Vec2 canvasPoint) {
        host->PointerDown(canvasPoint * 0.5f);
        host->StepFrame();
    }
    void MoveTo(Vec2 canvasPoint) {
        host->PointerMove(canvasPoint * 0.5f);
        host->StepFrame();
    }
    void Release(Vec2 canvasPoint) {
        host->PointerUp(canvasPoint * 0.5f);
        host->StepFrame();
    }
    void Click(Vec2 canvasPoint) {
        Press(canvasPoint);
        Release(canvasPoint);
    }
};

TEST_F(PointerTest, PressAndReleaseOverAButtonClicksItOnce) {
    auto b = MakeButton("Play", canvas.transform(), {540, 960});
    host->StepFrame();
    Click({540, 960});
    EXPECT_EQ(*b.clicks, 1);
    Click({540 + 99, 960 + 49});  // inside, near the corner
    EXPECT_EQ(*b.clicks, 2);
    Click({540 + 120, 960});  // beside it
    EXPECT_EQ(*b.clicks, 2);
}

TEST_F(PointerTest, NoClickWhenReleasedElsewhereDraggedOrNotInteractable) {
    auto b = MakeButton("Play", canvas.transform(), {540, 960});
    auto other = MakeButton("Other", canvas.transform(), {540, 500});
    host->StepFrame();

    Press({540, 960});
    Release({540, 500});  // released over another button: neither clicks
    EXPECT_EQ(*b.clicks, 0);
    EXPECT_EQ(*other.clicks, 0);

    Press({540, 960});
    MoveTo({540 + 60, 960});  // beyond the click threshold, then back
    MoveTo({540, 960});
    Release({540, 960});
    EXPECT_EQ(*b.clicks, 0);

    b.button->interactable = false;
    Click({540, 960});
    EXPECT_EQ(*b.clicks, 0);
    b.button->interactable = true;
    b.button->gameObject().SetActive(false);
    Click({540, 960});
    EXPECT_EQ(*b.clicks, 0);
}

TEST_F(PointerTest, WhatIsDrawnOnTopTakesThePointer) {
    // A later sibling covers an earlier one; a panel's children cover the panel.
    auto under = MakeButton("Under", canvas.transform(), {540, 960});
    Image& cover = MakeImage("Cover", canvas.transform(), {540, 960}, {400, 400});
    host->StepFrame();
    Click({540, 960});
    EXPECT_EQ(*under.clicks, 0);

    // A cover that does not take the pointer lets it through.
    cover.raycastTarget = false;
    Click({540, 960});
    EXPECT_EQ(*under.clicks, 1);

    // Moving the button to the end of its siblings brings it on top.
    cover.raycastTarget = true;
    under.button->transform().SetAsLastSibling();
    host->StepFrame();
    Click({540, 960});
    EXPECT_EQ(*under.clicks, 2);

    // A canvas with a higher sorting order covers a lower one, whatever the hierarchy says.
    Canvas& dialog = MakeCanvas("Dialog", 10);
    auto ok = MakeButton("Ok", dialog.transform(), {540, 960});
    host->StepFrame();
    Click({540, 960});
    EXPECT_EQ(*under.clicks, 2);
    EXPECT_EQ(*ok.clicks, 1);

    // A canvas behind the world loses to one in front even with a higher order.
    dialog.inFrontOfWorld = false;
    Click({540, 960});
    EXPECT_EQ(*ok.clicks, 1);
    EXPECT_EQ(*under.clicks, 3);
}

TEST_F(PointerTest, APressLooksPressedUntilReleasedOrDragged) {
    auto b = MakeButton("Play", canvas.transform(), {540, 960});
    auto* image = b.button->gameObject().GetComponent<Image>();
    host->StepFrame();
    EXPECT_EQ(image->tint, b.button->colors.normalColor);
    Press({540, 960});
    EXPECT_EQ(b.button->CurrentState(), Selectable::State::Pressed);
    EXPECT_EQ(image->tint, b.button->colors.pressedColor);
    Release({540, 960});
    EXPECT_EQ(image->tint, b.button->colors.normalColor);
    Press({540, 960});
    MoveTo({540, 960 + 60});
    EXPECT_EQ(image->tint, b.button->colors.normalColor);
    Release({540, 960 + 60});
    b.button->interactable = false;
    host->StepFrame();
    EXPECT_EQ(image->tint, b.button->colors.disabledColor);

    // The picture swap shows the pressed picture only while pressed.
    b.button->interactable = true;
    b.button->transition = Selectable::Transition::SpriteSwap;
    b.button->spriteState.pressedSprite = {"UI/ButtonDown", {1, 1}};
    image->sprite = {"UI/Button", {1, 1}};
    Press({540, 960});
    EXPECT_EQ(image->activeSprite().resource, "UI/ButtonDown");
    Release({540, 960});
    EXPECT_EQ(image->activeSprite().resource, "UI/Button");
}

TEST_F(PointerTest, AButtonWhoseImageCameAfterItStillShowsItsState) {
    GameObject& go = MakeRect("Late", canvas.transform(), {540, 960}, {200, 100});
    Button& button = go.AddComponent<Button>();
    Image& image = go.AddComponent<Image>();
    host->StepFrame();
    Press({540, 960});
    EXPECT_EQ(image.tint, button.colors.pressedColor);
    Release({540, 960});
}

TEST_F(PointerTest, ADragOverAButtonInAScrollViewScrollsInsteadOfClicking) {
    Image& view = MakeImage("View", canvas.transform(), {540, 960}, {1080, 1000});
    ScrollRect& scroll = view.gameObject().AddComponent<ScrollRect>();
    GameObject& content = GameObject::CreateUI("Content", &view.transform());
    RectTransform& crt = content.rectTransform();
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 3000};
    scroll.content = &content;
    auto b = MakeButton("Level", content.transform(), {540, 2500});  // near the content's top
    host->StepFrame();
    const Rect r = b.button->ScreenRect();
    const Vec2 centre{(r.x + r.width / 2) * 2, (r.y + r.height / 2) * 2};

    Press(centre);
    MoveTo(centre + Vec2{0, 10});  // within the threshold: nothing moves yet
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 0);
    MoveTo(centre + Vec2{0, 40});
    MoveTo(centre + Vec2{0, 240});
    EXPECT_NEAR(scroll.ScrollOffset(), 200, 1e-3f);  // measured from where the drag began
    Release(centre + Vec2{0, 240});
    EXPECT_EQ(*b.clicks, 0);
    EXPECT_FALSE(scroll.IsDragging());

    // A button scrolled out of the viewport is clipped: it cannot be clicked through the edge.
    scroll.StopMovement();  // the release left it coasting
    scroll.SetScrollOffset(540);  // its centre now 40 units above the viewport's top edge
    host->StepFrame();
    const Rect moved = b.button->ScreenRect();
    EXPECT_NEAR((moved.y + moved.height / 2) * 2, 1500, 1e-3f);
    Click({540, 1500});
    EXPECT_EQ(*b.clicks, 0);
    Click({540, 1455});  // its lower part, still inside the viewport
    EXPECT_EQ(*b.clicks, 1);
}

TEST_F(PointerTest, SliderFollowsThePointerAndToggleFlips) {
    GameObject& track = MakeRect("Volume", canvas.transform(), {540, 960}, {800, 60});
    track.AddComponent<Image>();
    Slider& slider = track.AddComponent<Slider>();
    GameObject& fill = GameObject::CreateUI("Fill", &track.transform());
    fill.rectTransform().sizeDelta = {0, 0};
    slider.fillRect = &fill;
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    host->StepFrame();
    Press({140 + 600, 960});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
    EXPECT_NEAR(fill.rectTransform().anchorMax.x, 0.75f, 1e-4f);
    MoveTo({2000, 960});  // dragged past the end: clamped
    Release({2000, 960});
    EXPECT_FLOAT_EQ(slider.value(), 1);
    EXPECT_EQ(seen.size(), 2u);
    slider.SetValueWithoutNotify(0.2f);
    EXPECT_EQ(seen.size(), 2u);

    GameObject& sw = MakeRect("Sound", canvas.transform(), {540, 400}, {100, 100});
    sw.AddComponent<Image>();
    Toggle& toggle = sw.AddComponent<Toggle>();
    Image& check = MakeImage("Check", sw.transform(), {50, 50}, {50, 50});
    toggle.graphic = &check;
    bool last = true;
    toggle.onValueChanged.AddListener([&](bool on) { last = on; });
    host->StepFrame();
    Click({540, 400});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(last);
    EXPECT_FALSE(check.enabled());
}

}  // namespace
