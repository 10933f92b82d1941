// The game's screens drawn by the window's renderer on the virtual clock: once a screen has
// settled with reduced motion on, nothing it draws changes, so no frame is drawn or presented.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/headless/HeadlessMixer.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/World.h"
#include "game/localisation/LocalizedStringHelper.h"
#include "game/play/GameController.h"
#include "game/screens/GameScene.h"
#include "game/screens/MainController.h"
#include "harness/ScenarioRunner.h"

using namespace Engine;

// Starts each listed screen from a small script, draws it with the SDL renderer into an offscreen
// target, lets it settle and then counts the frames that are still drawn. The fixture joins a
// headless host, which owns the world and steps time, to the real renderer and text drawing. The
// scripts have no steps, so whatever moves comes from the screen itself. LeakSanitizer calls the
// function below for its suppressions, which keep leaks inside the named system libraries from
// failing the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

namespace {

// The name appears in failure messages and also becomes the test's name, so two screens may not
// share one.
struct Screen {
    const char* name;
    const char* script;
};

// Fresh data folders, as a player meets them: the level's own dialogs open.
const Screen kScreens[] = {
    {"title", R"({"prefs": {"reducedMotion": 1}, "start": {"scene": "Main"}, "steps": []})"},
    {"game screen of level 1", R"({"prefs": {"reducedMotion": 1}, "start": {"level": 1}, "steps": []})"},
    {"game screen of level 120", R"({"prefs": {"reducedMotion": 1}, "start": {"level": 120}, "steps": []})"},
    {"game screen of level 235", R"({"prefs": {"reducedMotion": 1}, "start": {"level": 235}, "steps": []})"},
    {"map at level 1", R"({"prefs": {"reducedMotion": 1, "maxOpenLevel": 1, "lastOpenLevel": 0},
                           "start": {"scene": "Map"}, "steps": []})"},
    {"map at level 120", R"({"prefs": {"reducedMotion": 1, "maxOpenLevel": 120, "lastOpenLevel": 119},
                             "start": {"scene": "Map"}, "steps": []})"},
    {"map at level 235", R"({"prefs": {"reducedMotion": 1, "maxOpenLevel": 235, "lastOpenLevel": 234},
                             "start": {"scene": "Map"}, "steps": []})"},
};

// The members are declared in the order they are built, each using earlier ones: the mixer takes
// the host's world, the text the target's renderer, and the renderer the target, the resources and
// the text.
class StandingStill : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        // The localisation helper and the controllers' static fields live as long as the process.
        // Without these resets a screen would start with what the test before it left behind.
        Quillmoor::Utils::LocalizedStringHelper::ResetInstance();
        MainController::isFirstStart = true;
        GameController::numberLevel = 1;
        GameController::isInputAll = true;
        host_ = std::make_unique<HeadlessHost>(Options());
        mixer_ = std::make_unique<HeadlessMixer>(host_->world(), host_->resources());
        // The host does not own the mixer; it gets a plain pointer, so mixer_ has to live as long
        // as the world is stepped.
        host_->runtime().mixer = mixer_.get();
        RegisterGameContent(host_->world());
        // The same size as the host's screen in Options(), so layout and drawing agree on the
        // area.
        target_ = std::make_unique<SdlOffscreen>(540, 960);
        ASSERT_TRUE(target_->ok());
        auto font = SdlText::FindDefaultFont();
        ASSERT_TRUE(font) << "no font";
        text_ = std::make_unique<SdlText>(target_->renderer(), *font);
        renderer_ = std::make_unique<SdlRenderer>(target_->renderer(), host_->resources(), text_.get());
        host_->world().SetRenderer(renderer_.get());
    }
    // Also runs when an assertion in SetUp has failed, so host_ may still be null. The world lets
    // go of the renderer first, then the objects go in reverse order of building, and TTF_Quit
    // comes last because the text's font must be closed before it.
    void TearDown() override {
        if (host_) host_->world().SetRenderer(nullptr);
        renderer_.reset();
        text_.reset();
        target_.reset();
        mixer_.reset();
        host_.reset();
        Quillmoor::Utils::LocalizedStringHelper::ResetInstance();
        TTF_Quit();
    }
    static HeadlessHost::Options Options() {
        HeadlessHost::Options o;
        o.screenWidth = 540;
        o.screenHeight = 960;
        return o;
    }

    std::unique_ptr<HeadlessHost> host_;
    std::unique_ptr<HeadlessMixer> mixer_;
    std::unique_ptr<SdlOffscreen> target_;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SdlRenderer> renderer_;
};

TEST_P(StandingStill, WithReducedMotionNoFrameIsDrawnOnceTheScreenHasSettled) {
    // The runner knows the game only through this driver. Its frames go through the host, so the
    // script and the loop below advance the same clock.
    Quillmoor::Scenario::Driver driver;
    driver.world = &host_->world();
    driver.log = &host_->log();
    driver.mixer = mixer_.get();
    driver.stepFrame = [this] { host_->StepFrame(); };
    std::string error;
    auto script = Quillmoor::Scenario::ParseScript(GetParam().script, ".", error);
    ASSERT_TRUE(script) << error;
    std::ostringstream out, err;
    Quillmoor::Scenario::Runner runner(driver, out, err);
    // Setup brings the scene up; there are no steps to run afterwards.
    ASSERT_TRUE(runner.Setup(*script)) << err.str();
    // Fades, the board's arrival and any dialog's entrance.
    host_->StepSeconds(4);
    // 5 s standing still; the first frame that draws names what changed.
    int drawn = 0;
    std::string changed;
    // A copy on purpose: lastFrame() returns a reference into the renderer, which would already
    // show the new frame when the two are compared.
    std::vector<DrawItem> before = renderer_->lastFrame();
    for (int frame = 0; frame < 200; ++frame) {
        host_->StepFrame();
        const std::vector<DrawItem>& now = renderer_->lastFrame();
        // The counter goes up only on frames that drew, because && stops before it otherwise. The
        // report is built for the first of them alone, as later ones tend to repeat its cause.
        if (renderer_->drewFrame() && drawn++ == 0) {
            changed = "frame " + std::to_string(frame) + ":";
            if (now.size() != before.size()) changed += " the number of things drawn";
            // Stops at the shorter list, since the number of items may have changed. Items are
            // compared by position, so one inserted early also names those pushed along behind it.
            for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
                if (!(now[i] == before[i])) changed += " " + now[i].objectName;
        }
        before = now;
    }
    EXPECT_EQ(drawn, 0) << GetParam().name << ", first at " << changed;
}

INSTANTIATE_TEST_SUITE_P(Screens, StandingStill, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& param) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "map at level 1" becomes map_at_level_1.
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
