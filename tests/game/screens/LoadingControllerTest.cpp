// The loading overlay's fades and dip to black on the virtual clock.
#include <gtest/gtest.h>

#include <optional>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/screens/LoadingController.h"
#include "game/screens/LoadingPanelView.h"
#include "game/screens/ScreenPieces.h"

using Quillmoor::Controllers::LoadingController;

namespace {

// Builds the loading overlay alone in a headless world and runs one frame, so each test begins
// with an overlay that has already been stepped. Time moves only when a test steps the host.
struct Overlay {
    Engine::HeadlessHost host;
    LoadingController* lc = nullptr;
    Overlay() {
        host.world().BeginBatch();
        lc = &ScreenPieces::LoadingOverlay();
        host.world().EndBatch();
        host.StepFrame();
    }
    bool PanelShown() const { return lc->IsLoadingPanelShown(); }
    float Alpha() const { return lc->fadeImage->color.a; }
    // Steps until the time is reached, noting when the panel changed and when each callback ran.
    void StepTo(double seconds) { host.StepSeconds(seconds - (host.time() - start)); }
    // Host time at which the measured fade begins; the tests subtract it to get elapsed seconds.
    double start = 0;
};

}  // namespace

TEST(LoadingController, AnAnimatedFadeSwitchesThePanelAtTheOpaquePointAndCallsBackAtTheEnd) {
    // Both directions get a fresh overlay, so neither inherits the panel state the other left.
    for (bool fadeIn : {true, false}) {
        SCOPED_TRACE(fadeIn ? "fade in" : "fade out");
        Overlay o;
        o.start = o.host.time();
        std::optional<double> called, switched;
        int calls = 0;
        auto done = [&] {
            ++calls;
            called = o.host.time() - o.start;
        };
        if (fadeIn)
            o.lc->FadeInLoadingView(done, true);
        else
            o.lc->FadeOutLoadingView(done, true);
        // Both passes start from identical overlays yet expect opposite states here, so the call
        // itself must set the panel before any frame runs.
        EXPECT_EQ(o.PanelShown(), !fadeIn) << "starts from the other state";
        EXPECT_TRUE(o.lc->IsFading());
        // Runs on past the expected end at 0.3, so a second callback would show up in the count.
        while (o.host.time() - o.start < 0.5) {
            o.host.StepFrame();
            // Only the first frame with the new state is recorded, and the alpha is read in that
            // same frame.
            if (!switched && o.PanelShown() == fadeIn) {
                switched = o.host.time() - o.start;
                EXPECT_NEAR(o.Alpha(), 1, 1e-4) << "switched while black";
            }
        }
        ASSERT_TRUE(switched);
        ASSERT_TRUE(called);
        // Times are read at whole frames, hence the slack: 0.124 to 0.176 passes for the switch.
        EXPECT_NEAR(*switched, 0.15, 0.026);
        EXPECT_NEAR(*called, 0.3, 0.051);
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(o.Alpha(), 0, 1e-4);
        EXPECT_FALSE(o.lc->IsFading());
        EXPECT_EQ(o.lc->fadeImage->color.r, 0) << "the dip is to black";
    }
}

TEST(LoadingController, AFadeWithoutAnimationCallsBackBeforeReturning) {
    Overlay o;
    int calls = 0;
    o.lc->FadeInLoadingView([&] { ++calls; }, false);
    // No frame has been stepped, so the callback must have run inside the call.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(o.PanelShown());
    o.lc->FadeOutLoadingView({}, false);
    EXPECT_FALSE(o.PanelShown());
    o.lc->ShowLoadingPanelView();
    EXPECT_TRUE(o.PanelShown()) << "the toggle";
}

TEST(LoadingController, AFlickHidesThePanelAndCallsBackWhileBlackAndAtTheEnd) {
    Overlay o;
    // Shows the panel first, otherwise the flick would have nothing to hide.
    o.lc->FadeInLoadingView({}, false);
    o.start = o.host.time();
    std::optional<double> black, end;
    o.lc->FlickAnimation([&] { black = o.host.time() - o.start; }, [&] { end = o.host.time() - o.start; });
    // Hidden at once, unlike a fade, which waits for the opaque point.
    EXPECT_FALSE(o.PanelShown());
    o.host.StepSeconds(0.5);
    ASSERT_TRUE(black);
    ASSERT_TRUE(end);
    EXPECT_NEAR(*black, 0.15, 0.026);
    EXPECT_NEAR(*end, 0.3, 0.051);
    EXPECT_FALSE(o.PanelShown());
    // Without callbacks it only animates.
    o.lc->FlickAnimation({}, {});
    o.host.StepSeconds(0.5);
    EXPECT_NEAR(o.Alpha(), 0, 1e-4);
}
