// The window's input on SDL's dummy video driver (no display): window points through the
// letterbox to screen pixels, touches as pointers of their own, keys and their repeats, the
// screen size the game sees, and quitting.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/GameObject.h"

using namespace Engine;

namespace {

// Takes every press anywhere and remembers it.
class PressProbe : public Component, public IRaycastTarget, public IPointerDownHandler {
public:
    bool Raycast(Vec2, RaycastHit& hit) const override {
        hit = {2, 0, 0};
        return true;
    }
    void OnPointerDown(const PointerEventData& data) override { presses.push_back(data); }
    std::vector<PointerEventData> presses;
};

class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SdlText::FindDefaultFont()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SdlHost::Options o;
        o.windowWidth = 1000;  // wider than 9:16: bars of 230 pixels left and right
        o.windowHeight = 960;
        o.safeTop = 40;
        window = std::make_unique<SdlHost>(headless.world(), headless.app(), headless.resources(), o);
        ASSERT_TRUE(window->ok()) << window->error();
        probe = &GameObject::Create("Probe").AddComponent<PressProbe>();
    }
    void TearDown() override { window.reset(); }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return e;
    }

    HeadlessHost headless;
    std::unique_ptr<SdlHost> window;
    PressProbe* probe = nullptr;
};

}  // namespace

TEST_F(SdlHostTest, TheGameSeesItsLetterboxedScreenWithTheSimulatedInset) {
    const ScreenInfo& s = headless.world().screen;
    EXPECT_EQ(s.width, 540);
    EXPECT_EQ(s.height, 960);
    EXPECT_FLOAT_EQ(s.safeArea.height, 920);
    EXPECT_FLOAT_EQ(s.safeArea.y, 0);
    EXPECT_EQ(window->letterbox().x, 230);
    EXPECT_EQ(window->rendererName(), "software");
}

TEST_F(SdlHostTest, MouseAndTouchBecomePointersOnTheGamesScreen) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 230 + 100;
    down.button.y = 960 - 200;
    Push(down);
    SDL_Event right = down;
    right.button.button = SDL_BUTTON_RIGHT;  // only the left button is the pointer
    Push(right);
    EXPECT_TRUE(window->Frame(25000));
    ASSERT_EQ(probe->presses.size(), 1u);
    EXPECT_EQ(probe->presses[0].pointerId, 0);
    EXPECT_FLOAT_EQ(probe->presses[0].position.x, 100);
    EXPECT_FLOAT_EQ(probe->presses[0].position.y, 200);
    EXPECT_TRUE(headless.world().mouseButtonDown());

    // Fingers are pointers of their own; with multi-touch off a second finger is ignored.
    headless.app().multiTouchEnabled = false;
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    Push(finger);
    finger.tfinger.fingerId = 78;
    Push(finger);
    EXPECT_TRUE(window->Frame(25000));
    ASSERT_EQ(probe->presses.size(), 2u);
    EXPECT_EQ(probe->presses[1].pointerId, 1);
    EXPECT_FLOAT_EQ(probe->presses[1].position.x, 270);
    EXPECT_FLOAT_EQ(probe->presses[1].position.y, 720);
}

TEST_F(SdlHostTest, KeysReachTheWorldAndOnlyMovementKeysRepeat) {
    World& w = headless.world();
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_TRUE(w.keyDown(Key::Escape));
    Push(Key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // held: the back key must not act again
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_FALSE(w.keyDown(Key::Escape));
    Push(Key(SDL_KEYDOWN, SDLK_LEFT));
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_TRUE(w.keyDown(Key::Left));
    Push(Key(SDL_KEYDOWN, SDLK_LEFT, 1));  // held: the cursor keeps moving
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_TRUE(w.keyDown(Key::Left));
    Push(Key(SDL_KEYUP, SDLK_LEFT));
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_TRUE(w.keyUp(Key::Left));
}

TEST_F(SdlHostTest, TheWindowClosingOrTheGameQuittingEndsTheFrames) {
    EXPECT_TRUE(window->Frame(25000));
    headless.app().Quit();
    EXPECT_FALSE(window->Frame(25000));
    headless.app().quitRequested = false;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(window->Frame(25000));
}

// A pad plugged in while the game runs, through SDL's virtual joystick: its buttons and stick
// reach the world as pad buttons (and the keys they stand for), and unplugging lets go of all.
TEST_F(SdlHostTest, APadPluggedInWhileRunningPlaysAndUnpluggingLetsGo) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    World& w = headless.world();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual joysticks in this SDL: " << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    EXPECT_TRUE(window->Frame(25000));  // the hot-plug event opens it
    auto press = [&](SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        EXPECT_TRUE(window->Frame(25000));
    };
    press(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(w.padButtonDown(PadButton::A));
    EXPECT_TRUE(w.keyDown(Key::Enter));
    press(SDL_CONTROLLER_BUTTON_A, false);
    press(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_TRUE(w.padButtonDown(PadButton::Start));
    press(SDL_CONTROLLER_BUTTON_START, false);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_TRUE(w.keyDown(Key::Left));
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -30000);  // pushed up
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_TRUE(w.padButtonDown(PadButton::Up));
    EXPECT_TRUE(w.keyDown(Key::Up));
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_TRUE(w.padButtonHeld(PadButton::Up));

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    EXPECT_TRUE(window->Frame(25000));
    EXPECT_FALSE(w.padButtonHeld(PadButton::Up)) << "an unplugged pad holds nothing";
    EXPECT_TRUE(window->Frame(25000));
}
