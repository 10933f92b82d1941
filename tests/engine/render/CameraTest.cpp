// The orthographic camera's mapping between world units and screen pixels.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHost.h"

namespace {

using namespace Engine;

HeadlessHost::Options ScreenOf(int width, int height) {
    HeadlessHost::Options o;
    o.screenWidth = width;
    o.screenHeight = height;
    return o;
}

// Every case is run in both directions. Pixels per unit is the height over ten, and a point lands
// at the screen centre plus its offset from the camera times that scale, with y growing upward. In
// the last case the scale is 96, so x is 270 + (0 - 2) * 96 = 78 and y is 480 + (0 + 1) * 96 =
// 576.
TEST(CameraTest, WorldAndScreenMapBothWays) {
    struct Case {
        int width, height;
        Vec3 camera;
        Vec3 world;
        Vec2 screen;
    };
    const Case cases[] = {
        {1080, 1920, {0, 0, -10}, {0, 0, 0}, {540, 960}},
        {1080, 1920, {0, 0, -10}, {0, 5, 0}, {540, 1920}},  // the top edge: size 5 is half the height
        {1080, 1920, {0, 0, -10}, {-2.8125f, -5, 0}, {0, 0}},
        {540, 960, {0, 0, -10}, {1, 1, 0}, {366, 576}},  // 96 pixels per unit
        {540, 960, {2, -1, -10}, {2, -1, 0}, {270, 480}},  // the camera's place is the centre
        {540, 960, {2, -1, -10}, {0, 0, 0}, {78, 576}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " world " << k.world.x << "," << k.world.y);
        HeadlessHost host(ScreenOf(k.width, k.height));
        GameObject& go = GameObject::Create("Main Camera");
        auto& cam = go.AddComponent<Camera>();
        go.transform().localPosition = k.camera;
        EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), static_cast<float>(k.height) / 10);
        const Vec2 s = cam.WorldToScreenPoint(k.world);
        EXPECT_FLOAT_EQ(s.x, k.screen.x);
        EXPECT_FLOAT_EQ(s.y, k.screen.y);
        // Only x and y are compared on the way back. A tolerance is used because zero is among the
        // expected values and rounding may leave a tiny remainder.
        const Vec3 w = cam.ScreenToWorldPoint(k.screen);
        EXPECT_NEAR(w.x, k.world.x, 1e-5);
        EXPECT_NEAR(w.y, k.world.y, 1e-5);
        EXPECT_EQ(Camera::main(), &cam);
    }
}

TEST(CameraTest, WorldRectToScreen) {
    HeadlessHost host(ScreenOf(540, 960));
    auto& cam = GameObject::Create("Main Camera").AddComponent<Camera>();
    // A rect is its lower left corner and its size: the corner moves with the centre, 270 - 96 =
    // 174 and 480 - 96 = 384, while the size is only scaled.
    EXPECT_EQ(cam.WorldToScreenRect({-1, -1, 2, 1}), (Rect{174, 384, 192, 96}));
}

TEST(CameraTest, MainIsTheNewestEnabledMainCamera) {
    HeadlessHost host;
    auto& first = GameObject::Create("first").AddComponent<Camera>();
    auto& second = GameObject::Create("second").AddComponent<Camera>();
    auto& notMain = GameObject::Create("other").AddComponent<Camera>();
    notMain.isMain = false;
    // The newest camera of all is passed over because its isMain is false.
    EXPECT_EQ(Camera::main(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &first);
    first.gameObject().SetActive(false);
    // The camera with isMain off is still active here, yet it is no fallback: callers must expect
    // null.
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
