// The scroll view on the virtual clock: positions, the wheel, drag with inertia, keys, clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiTestKit.h"

using namespace Engine;
using namespace UiTestKit;

namespace {

class ScrollRectTest : public ::testing::Test {
protected:
    std::unique_ptr<HeadlessHost> host = MakeHost();  // 40 frames a second
    Canvas& canvas = MakeCanvas();
    ScrollRect& scroll = MakeView("View", {540, 960}, 3000);

    // A 1080 x 1000 view whose content, anchored at its top, is `height` tall.
    ScrollRect& MakeView(const std::string& name, Vec2 centre, float height) {
        Image& view = MakeImage(name, canvas.transform(), centre, {1080, 1000});
        ScrollRect& s = view.gameObject().AddComponent<ScrollRect>();
        GameObject& content = GameObject::CreateUI(name + "Content", &view.transform());
        RectTransform& rt = content.rectTransform();
        rt.anchorMin = {0, 1};
        rt.anchorMax = {1, 1};
        rt.pivot = {0.5f, 1};
        rt.sizeDelta = {0, height};
        s.content = &content;
        return s;
    }

    // Drags upward by `step` pixels a frame for `frames` frames, then releases.
    void Fling(float step, int frames, bool release = true) {
        Vec2 p{540, 700};
        host->PointerDown(p);
        host->StepFrame();
        for (int i = 0; i < frames; ++i) {
            p = p + Vec2{0, step};
            host->PointerMove(p);
            host->StepFrame();
        }
        if (release) {
            host->PointerUp(p);
            host->StepFrame();
        }
    }
};

TEST_F(ScrollRectTest, NormalizedPositionMapsTopToOneAndBottomToZero) {
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollRange(), 2000);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    struct Case {
        float set, offset, read;
    };
    for (const Case c : {Case{0, 2000, 0}, Case{0.25f, 1500, 0.25f}, Case{1, 0, 1}, Case{-3, 2000, 0}, Case{9, 0, 1}}) {
        scroll.SetVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(scroll.ScrollOffset(), c.offset, 1e-2f) << c.set;
        EXPECT_NEAR(scroll.verticalNormalizedPosition(), c.read, 1e-5f) << c.set;
    }
    // Content shorter than the view does not scroll at all.
    ScrollRect& small = MakeView("Small", {540, 1700}, 600);
    EXPECT_FLOAT_EQ(small.ScrollRange(), 0);
    small.SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(small.ScrollOffset(), 0);
    EXPECT_FLOAT_EQ(small.verticalNormalizedPosition(), 1);
}

TEST_F(ScrollRectTest, TheWheelScrollsByStepsWithinTheEnds) {
    host->StepFrame();
    host->world().QueueScroll({540, 960}, {0, 1});  // up at the top: nothing to show
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 0);
    host->world().QueueScroll({540, 960}, {0, -3});
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 360);
    host->world().QueueScroll({540, 960}, {0, -100});
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 2000);
    host->world().QueueScroll({540, 200}, {0, 5});  // outside the view: not its wheel
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 2000);
}

TEST_F(ScrollRectTest, AFlingCoastsAndSlowsByTheDecelerationRate) {
    host->StepFrame();
    Fling(20, 10);  // 20 pixels a frame at 40 frames a second: 800 a second
    const float released = scroll.ScrollOffset();
    const float v0 = scroll.velocity();
    EXPECT_GT(v0, 400.f);
    EXPECT_LT(v0, 800.f);
    host->StepFrames(40);  // one second of coasting
    EXPECT_GT(scroll.ScrollOffset(), released + 100);
    EXPECT_NEAR(scroll.velocity(), v0 * std::pow(scroll.decelerationRate, 40 * 0.025f), 0.5f);
    host->StepSeconds(10);
    EXPECT_FLOAT_EQ(scroll.velocity(), 0);
    const float rest = scroll.ScrollOffset();
    host->StepFrames(10);
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), rest);

    // Without inertia the content stops with the finger.
    scroll.inertia = false;
    scroll.SetVerticalNormalizedPosition(1);
    Fling(20, 10);
    const float stopped = scroll.ScrollOffset();
    host->StepFrames(10);
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), stopped);
}

TEST_F(ScrollRectTest, CoastingStopsAtTheEndAndAPressCatchesIt) {
    host->StepFrame();
    Fling(60, 20);
    host->StepSeconds(3);
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 2000);
    EXPECT_FLOAT_EQ(scroll.velocity(), 0);
    // Dragging beyond the end is held at the end too.
    Fling(100, 5);
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 2000);

    scroll.SetVerticalNormalizedPosition(1);
    Fling(20, 10);
    host->StepFrames(2);
    EXPECT_GT(scroll.velocity(), 0.f);
    host->PointerDown({540, 900});
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.velocity(), 0);
    const float caught = scroll.ScrollOffset();
    host->StepFrames(5);
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), caught);
    host->PointerUp({540, 900});
    host->StepFrame();
}

TEST_F(ScrollRectTest, ADragWhoseObjectWentMidwayDoesNotBlockTheNext) {
    // The button under the finger sits where the fling presses, near the content's top.
    auto b = MakeButton("Level", scroll.content->transform(), {540, 3000 - (1460 - 700)});
    host->StepFrame();
    Fling(20, 5, false);
    EXPECT_TRUE(scroll.IsDragging());
    host->world().Destroy(&b.button->gameObject());
    host->StepFrame();
    host->PointerUp({540, 800});
    host->StepFrame();
    EXPECT_FALSE(scroll.IsDragging());
    const float before = scroll.ScrollOffset();
    Fling(20, 10);
    EXPECT_GT(scroll.ScrollOffset(), before + 100);
    EXPECT_GT(scroll.velocity(), 0.f);
}

TEST_F(ScrollRectTest, PageKeysHomeAndEndMoveTheOnlyOrFocusedView) {
    host->StepFrame();
    host->Key(Key::PageDown);
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 900);
    host->Key(Key::End);
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 2000);
    host->Key(Key::PageUp);
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 1100);
    host->Key(Key::Home);
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 0);

    // With a second view, keys go only to the one holding the focused widget.
    ScrollRect& other = MakeView("Other", {540, 1700}, 3000);
    host->StepFrame();
    host->Key(Key::PageDown);
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 0);
    EXPECT_FLOAT_EQ(other.ScrollOffset(), 0);
    auto b = MakeButton("Item", other.content->transform(), {540, 2950});
    host->StepFrame();
    b.button->Select();
    host->Key(Key::PageDown);
    host->StepFrame();
    EXPECT_FLOAT_EQ(scroll.ScrollOffset(), 0);
    EXPECT_FLOAT_EQ(other.ScrollOffset(), 900);
}

}  // namespace
