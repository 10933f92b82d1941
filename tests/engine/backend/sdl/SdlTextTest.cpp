// Real font metrics for the UI's layout and lines drawn from the line cache. Needs the system's
// DejaVu Sans (fonts-dejavu-core); skipped with a message without it.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// Checks that text measuring, the bounded line cache and the drawing of a label work with a real
// font. The fixture finds the font and starts SDL_ttf before each test. Each test then builds its
// own SdlText as a local, so it is gone before TearDown shuts SDL_ttf down.
class SdlTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = SdlText::FindDefaultFont();
        if (!font_) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        ASSERT_EQ(TTF_Init(), 0);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp skips, so without a font there is no TTF_Init
        // to undo.
        if (font_) TTF_Quit();
    }
    std::optional<std::filesystem::path> font_;
};

}  // namespace

TEST_F(SdlTextTest, WidthsComeFromTheFontAndScaleWithTheSize) {
    SdlOffscreen target(8, 8);
    SdlText text(target.renderer(), *font_);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_GT(text.Width("WWWW", 40), text.Width("iiii", 40) * 2);
    // Doubling the size must double the width, with no rounding to whole pixels beyond the
    // tolerance.
    EXPECT_NEAR(text.Width("Hello", 80), 2 * text.Width("Hello", 40), 0.01f);
    EXPECT_GT(text.Width("Привет", 40), 0);  // Cyrillic is in DejaVu Sans
    EXPECT_EQ(text.Width("", 40), 0);
    EXPECT_GT(text.LineHeight(40), 40);
    EXPECT_LT(text.LineHeight(40), 60);
}

TEST_F(SdlTextTest, LinesAreCachedPerTextAndSize) {
    SdlOffscreen target(8, 8);
    // Room for two lines: the three text and size pairs asked for below must leave two.
    SdlText text(target.renderer(), *font_, 2);
    int w = 0, h = 0;
    SDL_Texture* a = text.Line("Ünïcödé", 20, w, h);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 15);
    // The same pointer shows that the second request was served from the cache.
    EXPECT_EQ(text.Line("Ünïcödé", 20, w, h), a);
    EXPECT_EQ(text.cachedLines(), 1u);
    text.Line("Ünïcödé", 30, w, h);
    text.Line("other", 30, w, h);
    EXPECT_EQ(text.cachedLines(), 2u);  // bounded
    EXPECT_EQ(text.Line("", 20, w, h), nullptr);
}

TEST_F(SdlTextTest, ALabelIsDrawnInsideItsRectangle) {
    HeadlessHost::Options o;
    o.screenWidth = 270;
    o.screenHeight = 480;
    HeadlessHost host(o);
    SdlOffscreen target(270, 480);
    SdlText text(target.renderer(), *font_);
    SdlRenderer renderer(target.renderer(), host.resources(), &text);
    host.world().SetRenderer(&renderer);
    // Layout measures with the same SdlText that draws, so widths and glyphs agree.
    EventSystem::Of(host.world()).SetTextMeasurer(&text);

    auto& canvasObject = GameObject::CreateUI("Canvas");
    canvasObject.AddComponent<Canvas>();
    auto& label = GameObject::CreateUI("Label", &canvasObject.transform());
    RectTransform& rt = label.rectTransform();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.sizeDelta = {800, 200};  // canvas units: a quarter of them in pixels
    auto& t = label.AddComponent<Text>();
    t.text = "Quillmoor";
    t.fontSize = 80;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = Color::White();
    host.StepFrame();
    // The host is declared first and so outlives the renderer and the text; both pointers are
    // cleared before those go.
    host.world().SetRenderer(nullptr);

    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 270; ++x) {
            const bool lit = (target.Pixel(x, y) >> 24) > 128;
            // 800 x 200 units become 200 x 50 pixels around the centre (135, 240): x 35 to 234, y
            // 215 to 264.
            const bool inRect = x >= 35 && x < 235 && y >= 215 && y < 265;
            (inRect ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    EventSystem::Of(host.world()).SetTextMeasurer(nullptr);
}
