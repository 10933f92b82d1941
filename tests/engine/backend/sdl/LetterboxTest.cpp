// The 9:16 area in windows of every shape and the mapping of window points into it.
#include <gtest/gtest.h>

#include "engine/backend/sdl/Letterbox.h"
#include "engine/backend/sdl/SdlHost.h"

using namespace Engine;

TEST(Letterbox, FitsTheGameAreaCentredInAnyWindow) {
    struct Case {
        int w, h;
        Letterbox want;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},  // the default window: no bars
        {1000, 960, {230, 0, 540, 960}},  // wider: bars left and right
        {540, 1200, {0, 120, 540, 960}},  // taller: bars above and below
        {1920, 1080, {656, 0, 608, 1080}},  // a landscape full screen
        {91, 160, {0, 0, 90, 160}},  // one pixel too wide
        {0, 960, {0, 0, 0, 0}},  // a minimised window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Letterbox b = Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(b.x, c.want.x);
        EXPECT_EQ(b.y, c.want.y);
        EXPECT_EQ(b.width, c.want.width);
        EXPECT_EQ(b.height, c.want.height);
    }
}

TEST(Letterbox, WindowPointsLandOnScreenPixelsFromTheLowerLeft) {
    const Letterbox plain = Letterbox::Fit(1000, 960);
    Vec2 p = plain.WindowToScreen(230, 960);  // the area's lower-left corner
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    p = plain.WindowToScreen(500, 0);  // top edge
    EXPECT_FLOAT_EQ(p.x, 270);
    EXPECT_FLOAT_EQ(p.y, 960);
    p = plain.WindowToScreen(100, 480);  // in the left bar: off the screen, to the left
    EXPECT_LT(p.x, 0);

    // A HiDPI window reports points; the drawable has twice the pixels.
    const Letterbox hidpi = Letterbox::Fit(1080, 1920, 2);
    p = hidpi.WindowToScreen(270, 480);
    EXPECT_FLOAT_EQ(p.x, 540);
    EXPECT_FLOAT_EQ(p.y, 960);
}

TEST(SdlHostKeys, KeysMapToTheRuntimesKeys) {
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Back}, {SDLK_RETURN, Key::Enter}, {SDLK_KP_ENTER, Key::Enter},
        {SDLK_SPACE, Key::Space},   {SDLK_LEFT, Key::Left},    {SDLK_RIGHT, Key::Right},  {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},     {SDLK_TAB, Key::Tab},      {SDLK_F11, Key::F11},      {SDLK_0, Key::Digit0},
        {SDLK_9, Key::Digit9},      {SDLK_KP_0, Key::Digit0},  {SDLK_KP_5, Key::Digit5},  {SDLK_MINUS, Key::Minus},
        {SDLK_a, Key::Unknown},     {SDLK_F1, Key::Unknown},
    };
    for (const auto& [sdl, key] : cases) EXPECT_EQ(SdlHost::MapKey(sdl), key) << SDL_GetKeyName(sdl);
}
