// The four safe-area adjusters on screens with and without a top inset.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/ui/ActivateIfSafeArea.h"
#include "game/ui/BiasDownSafeArea.h"
#include "game/ui/BiasOffSetMaxSafeArea.h"
#include "game/ui/SnapRightSideSafeArea.h"
#include "game/ui/TopInset.h"

using namespace Engine;
using namespace Quillmoor::SafeArea;

namespace {

// The safe area is x, y, width, height with y counted from the bottom, so its top edge is y +
// height. inset is the answer expected when that edge is compared with the screen height.
struct InsetCase {
    const char* what;
    Rect safeArea;
    bool inset;
};

// The height alone is not enough: 1860 high from y 60 ends at 1920 and is no inset, while 1780
// from 60 ends at 1840 and is one. There is no tolerance, so half a pixel short counts, and an
// edge past the top does not.
TEST(TopInset, OnlyASafeAreaStoppingShortOfTheTopCounts) {
    const InsetCase cases[] = {
        {"whole screen", {0, 0, 1080, 1920}, false},
        {"bottom inset only, reaching the top", {0, 60, 1080, 1860}, false},
        {"side insets only", {40, 0, 1000, 1920}, false},
        {"camera cut-out at the top", {0, 0, 1080, 1830}, true},
        {"both ends inset", {0, 60, 1080, 1780}, true},
        {"less than a pixel", {0, 0, 1080, 1919.5f}, true},
        {"beyond the top (bad report)", {0, 0, 1080, 2000}, false},
    };
    for (const auto& c : cases) {
        ScreenInfo s;
        s.width = 1080;
        s.height = 1920;
        s.safeArea = c.safeArea;
        EXPECT_EQ(HasTopInset(s), c.inset) << c.what;
    }
}

// One element of each kind, made as a scene would make it: fields set, then awoken together.
struct Screen {
    // The raw pointers below own nothing and are good for as long as this host lives.
    std::unique_ptr<HeadlessHost> host;
    GameObject* canvas = nullptr;
    GameObject* filler = nullptr;
    GameObject* down = nullptr;
    GameObject* top = nullptr;
    GameObject* snapParent = nullptr;
    GameObject* snap = nullptr;

    // Only the safe area is set here; the screen size stays the host's default, and the tests
    // count on 1830 falling short of its top and 1920 reaching it.
    explicit Screen(Rect safeArea) {
        host = std::make_unique<HeadlessHost>();
        host->world().screen.safeArea = safeArea;
        World& w = host->world();
        // The batch holds back the awakening until EndBatch, so the fields assigned after each
        // AddComponent are in place when the adjusters first run.
        w.BeginBatch();
        canvas = &GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        filler = &GameObject::CreateUI("Filler", &canvas->transform());
        filler->AddComponent<ActivateIfSafeArea>();

        down = &GameObject::CreateUI("Header", &canvas->transform());
        down->AddComponent<BiasDownSafeArea>().RectTransform = &down->rectTransform();

        top = &GameObject::CreateUI("Panel", &canvas->transform());
        RectTransform& t = top->rectTransform();
        t.anchorMin = {0, 0};
        t.anchorMax = {1, 1};
        t.sizeDelta = {0, 0};
        // Set after the anchors and sizeDelta, since writing sizeDelta later would undo it. With
        // stretched anchors this moves the upper-right corner alone and leaves offsetMin at zero.
        t.SetOffsetMax({-30, 40});
        top->AddComponent<BiasOffSetMaxSafeArea>().RectTransform = &t;

        snapParent = &GameObject::CreateUI("Bar", &canvas->transform());
        snapParent->rectTransform().sizeDelta = {1080, 200};
        snap = &GameObject::CreateUI("Pause", &snapParent->transform());
        snap->rectTransform().sizeDelta = {200, 200};
        // Both values differ from zero so that a test can tell a replaced x from a kept y.
        snap->rectTransform().anchoredPosition = {-300, 15};
        auto& s = snap->AddComponent<SnapRightSideSafeArea>();
        s.RectTransform = &snap->rectTransform();
        s.ParentRectTransform = &snapParent->rectTransform();
        s.Offset = 20;
        w.EndBatch();
        // One frame is enough for the adjusters to act and for the finished ones to be removed, so
        // the tests can check right after construction.
        host->StepFrame();
    }
};

TEST(SafeAreaAdjusters, WithATopInsetEachMakesItsAdjustmentOnceAndGoes) {
    Screen s({0, 0, 1080, 1830});
    EXPECT_TRUE(s.filler->activeSelf());
    EXPECT_EQ(s.down->rectTransform().anchoredPosition, (Vec2{0, -100}));
    // The old offset of (-30, 40) is replaced, not added to; a sum would give (-30, -60).
    EXPECT_EQ(s.top->rectTransform().offsetMax(), (Vec2{0, -100}));
    EXPECT_EQ(s.top->rectTransform().offsetMin(), (Vec2{0, 0}));  // the lower-left corner stays
    // Half the bar less half the button less Offset: 540 - 100 - 20 = 420. The starting x of -300
    // plays no part.
    EXPECT_FLOAT_EQ(s.snap->rectTransform().anchoredPosition.x, 420);
    EXPECT_FLOAT_EQ(s.snap->rectTransform().anchoredPosition.y, 15);
    EXPECT_EQ(s.filler->GetComponent<ActivateIfSafeArea>(), nullptr);
    EXPECT_EQ(s.down->GetComponent<BiasDownSafeArea>(), nullptr);
    EXPECT_EQ(s.top->GetComponent<BiasOffSetMaxSafeArea>(), nullptr);
    EXPECT_EQ(s.snap->GetComponent<SnapRightSideSafeArea>(), nullptr);
    // A later change of the safe area is not followed.
    s.host->world().screen.safeArea = {0, 0, 1080, 1700};
    s.host->StepFrames(3);
    EXPECT_EQ(s.down->rectTransform().anchoredPosition, (Vec2{0, -100}));
}

TEST(SafeAreaAdjusters, WithoutATopInsetTheLayoutStaysAndOnlyTheFillerGoes) {
    Screen s({0, 0, 1080, 1920});
    // The filler is the one element that changes without an inset: it is switched off, and its
    // component still goes.
    EXPECT_FALSE(s.filler->activeSelf());
    EXPECT_EQ(s.filler->GetComponent<ActivateIfSafeArea>(), nullptr);
    EXPECT_EQ(s.down->rectTransform().anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(s.top->rectTransform().offsetMax(), (Vec2{-30, 40}));
    EXPECT_EQ(s.snap->rectTransform().anchoredPosition, (Vec2{-300, 15}));
    // The other three stay attached and do nothing more.
    EXPECT_NE(s.down->GetComponent<BiasDownSafeArea>(), nullptr);
    EXPECT_NE(s.top->GetComponent<BiasOffSetMaxSafeArea>(), nullptr);
    EXPECT_NE(s.snap->GetComponent<SnapRightSideSafeArea>(), nullptr);
}

TEST(SafeAreaAdjusters, AnAdjusterWithoutItsRectangleSaysSoAndChangesNothing) {
    HeadlessHost host;
    host.log().StartCapture();
    // A top inset gives both adjusters something to do; without one an unchanged position would
    // prove nothing.
    host.world().screen.safeArea = {0, 0, 1080, 1800};
    GameObject& canvas = GameObject::CreateUI("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& go = GameObject::CreateUI("Unset", &canvas.transform());
    go.AddComponent<BiasDownSafeArea>();
    // Its own rectangle is set but ParentRectTransform is not, so this covers the second
    // reference, while the component above lacks its only one.
    go.AddComponent<SnapRightSideSafeArea>().RectTransform = &go.rectTransform();
    host.StepFrame();
    EXPECT_EQ(go.rectTransform().anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(host.log().CountAtLeast(LogLevel::Error), 2);
}

}  // namespace
