// The window's renderer drawn into an offscreen surface: placement through the camera, tint,
// alpha, mirroring, order, canvases behind and in front, fills, clipping to the game's area,
// missing pictures, the screenshot file, and frames redrawn only where they changed.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace Engine;

// SDL keeps its error text and a D-Bus connection for the life of the process; under the leak
// checker of the sanitizer builds they would read as our leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0x000000FF, kRed = 0xFF0000FF, kBlue = 0x0000FFFF;
constexpr std::uint32_t kGreenish = 0x008000FF;  // the camera's background in these tests

// 90 x 160 pixels, 16 pixels per world unit, pictures from the test fixtures.
struct Stage {
    explicit Stage(int targetWidth = 90, int targetHeight = 160) : host(Options()), target(targetWidth, targetHeight) {
        renderer = std::make_unique<SdlRenderer>(target.renderer(), host.resources(), nullptr);
        host.world().SetRenderer(renderer.get());
        auto& cam = GameObject::Create("Main Camera");
        cam.transform().localPosition = {0, 0, -10};
        cam.AddComponent<Camera>().backgroundColor = {0, 128.f / 255, 0, 1};
    }
    ~Stage() { host.world().SetRenderer(nullptr); }
    static HeadlessHost::Options Options() {
        HeadlessHost::Options o;
        o.screenWidth = 90;
        o.screenHeight = 160;
        o.assetsRoot = std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures";
        return o;
    }
    SpriteRenderer& Sprite(const std::string& name, const std::string& picture, Vec3 at, Vec2 size, int order = 0) {
        auto& go = GameObject::Create(name);
        go.transform().localPosition = at;
        auto& sr = go.AddComponent<SpriteRenderer>();
        sr.sprite = {picture, size};
        sr.sortingOrder = order;
        return sr;
    }
    Image& UiImage(bool inFront, const std::string& picture, Vec2 anchorMin, Vec2 anchorMax) {
        auto& canvasObject = GameObject::CreateUI(inFront ? "Front" : "Behind");
        canvasObject.AddComponent<Canvas>().inFrontOfWorld = inFront;
        auto& go = GameObject::CreateUI("Image", &canvasObject.transform());
        RectTransform& rt = go.rectTransform();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.sizeDelta = {0, 0};
        auto& image = go.AddComponent<Image>();
        image.sprite = {picture, {1, 1}};
        return image;
    }
    std::uint32_t Draw(int x, int y) {
        host.StepFrame();
        return target.Pixel(x, y);
    }

    HeadlessHost host;
    SdlOffscreen target;
    std::unique_ptr<SdlRenderer> renderer;
};

}  // namespace

TEST(SdlRenderer, SpritesSitWhereTheCameraPutsThemWithTintAlphaAndMirroring) {
    Stage s;
    ASSERT_TRUE(s.target.ok());
    SpriteRenderer& sr = s.Sprite("Square", "Sprites/White", {0, 0, 0}, {2, 2});
    // A 2 x 2 unit square at the centre covers pixels 29..60 by 64..95.
    EXPECT_EQ(s.Draw(45, 80), kWhite);
    EXPECT_EQ(s.target.Pixel(30, 65), kWhite);
    EXPECT_EQ(s.target.Pixel(27, 80), kGreenish);
    EXPECT_EQ(s.target.Pixel(45, 98), kGreenish);
    EXPECT_EQ(s.target.Pixel(2, 2), kGreenish);

    sr.color = {1, 0, 0, 1};
    EXPECT_EQ(s.Draw(45, 80), kRed);
    sr.color = {1, 0, 0, 0.5f};
    const std::uint32_t half = s.Draw(45, 80);  // half red over the background
    EXPECT_NEAR(half >> 24, 0x80, 1);
    EXPECT_NEAR((half >> 16) & 0xFF, 0x40, 1);
    EXPECT_EQ((half >> 8) & 0xFF, 0u);

    sr.color = Color::White();
    sr.sprite.resource = "Sprites/Halves";
    EXPECT_EQ(s.Draw(35, 80), kRed);
    EXPECT_EQ(s.target.Pixel(55, 80), kBlue);
    sr.flipX = true;
    EXPECT_EQ(s.Draw(35, 80), kBlue);
    EXPECT_EQ(s.target.Pixel(55, 80), kRed);
}

TEST(SdlRenderer, HigherSortingOrderDrawsOnTopAndCanvasesKeepTheirSideOfTheWorld) {
    Stage s;
    SpriteRenderer& top = s.Sprite("Top", "Sprites/White", {0, 0, 0}, {1, 1}, 5);
    SpriteRenderer& under = s.Sprite("Under", "Sprites/White", {0, 0, 0}, {2, 2}, 1);
    top.color = {1, 0, 0, 1};
    under.color = {0, 0, 1, 1};
    EXPECT_EQ(s.Draw(45, 80), kRed);
    EXPECT_EQ(s.target.Pixel(32, 80), kBlue);
    top.sortingOrder = 0;
    EXPECT_EQ(s.Draw(45, 80), kBlue);

    // A whole-screen plain rectangle behind the world replaces the background, not the sprites.
    Image& behind = s.UiImage(false, "", {0, 0}, {1, 1});
    behind.color = Color::Black();
    EXPECT_EQ(s.Draw(45, 80), kBlue);
    EXPECT_EQ(s.target.Pixel(2, 2), kBlack);
    // The same in front covers everything.
    Image& front = s.UiImage(true, "", {0, 0}, {1, 1});
    front.color = Color::White();
    EXPECT_EQ(s.Draw(45, 80), kWhite);
}

TEST(SdlRenderer, PicturesUnderAScreenFillingOpaquePictureAreNotRasterised) {
    Stage s;
    s.Sprite("Under", "Sprites/Halves", {0, 0, 0}, {2, 2});
    Image& cover = s.UiImage(true, "Sprites/White", {0, 0}, {1, 1});
    EXPECT_EQ(s.Draw(35, 80), kWhite);
    EXPECT_EQ(s.renderer->textures().rasterised(), 1) << "only the cover";
    // A cover that lets anything through, or leaves part of the screen, hides nothing.
    struct Case {
        const char* what;
        float alpha;
        Vec2 anchorMax;
    };
    const Case cases[] = {{"see-through", 0.5f, {1, 1}}, {"the left half of the screen", 1, {0.5f, 1}}};
    for (const Case& c : cases) {
        cover.color.a = c.alpha;
        cover.rectTransform().anchorMax = c.anchorMax;
        const std::uint32_t seen = s.Draw(55, 80);  // the blue half of the picture under it
        EXPECT_NE(seen, kWhite) << c.what;
        EXPECT_EQ((seen >> 8) & 0xFF, 0xFFu) << c.what;
    }
}

TEST(SdlRenderer, AFilledImageShowsOnlyItsPart) {
    Stage s;
    Image& bar = s.UiImage(true, "Sprites/Halves", {0, 0}, {1, 1});
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.25f;
    // The left quarter of the picture, which is red, at the left quarter of the screen.
    EXPECT_EQ(s.Draw(10, 80), kRed);
    EXPECT_EQ(s.target.Pixel(30, 80), kGreenish);
    bar.fillAmount = 1;
    EXPECT_EQ(s.Draw(30, 80), kRed);
    EXPECT_EQ(s.target.Pixel(60, 80), kBlue);
}

TEST(SdlRenderer, TheGameAreaIsPlacedInTheViewportAndTheBarsStayBlack) {
    Stage s(130, 160);
    s.renderer->SetViewport({20, 0, 90, 160});
    s.Sprite("Square", "Sprites/White", {0, 0, 0}, {2, 2});
    EXPECT_EQ(s.Draw(65, 80), kWhite);
    EXPECT_EQ(s.target.Pixel(25, 5), kGreenish);
    EXPECT_EQ(s.target.Pixel(10, 80), kBlack);
    EXPECT_EQ(s.target.Pixel(120, 80), kBlack);
}

TEST(SdlRenderer, MissingOrBrokenPicturesAreLoggedOnceAndSkipped) {
    Stage s;
    s.Sprite("Missing", "Sprites/NoSuchPicture", {0, 0, 0}, {2, 2});
    s.Sprite("Broken", "Sprites/Broken", {0, 0, 0}, {2, 2});
    EXPECT_EQ(s.Draw(45, 80), kGreenish);
    s.host.StepFrames(3);
    const auto lines = s.host.log().Captured();
    int missing = 0, broken = 0;
    for (const auto& l : lines) {
        if (l.level != LogLevel::Error) continue;
        missing += l.text.find("Sprites/NoSuchPicture") != std::string::npos;
        broken += l.text.find("Sprites/Broken") != std::string::npos;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(broken, 1);
}

TEST(SdlRenderer, TheScreenshotIsThePictureDrawn) {
    Stage s;
    s.Sprite("Square", "Sprites/Halves", {0, 0, 0}, {2, 2});
    s.host.StepFrame();
    const QmTest::TempFolder folder("sdl_shot");
    const auto file = folder / "shot.png";
    std::string error;
    ASSERT_TRUE(SdlRenderer::SaveScreenshot(s.target.renderer(), file, error)) << error;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 90);
    EXPECT_EQ(loaded->h, 160);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    auto at = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    EXPECT_EQ(at(35, 80), kRed);
    EXPECT_EQ(at(55, 80), kBlue);
    EXPECT_EQ(at(2, 2), kGreenish);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);

    EXPECT_FALSE(SdlRenderer::SaveScreenshot(s.target.renderer(), "/nonexistent-folder/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos);
}

namespace {

// Every pixel of the offscreen target, to compare a frame redrawn in parts with one drawn whole.
std::vector<std::uint32_t> Pixels(const SdlOffscreen& target) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) out.push_back(target.Pixel(x, y));
    return out;
}

}  // namespace

TEST(SdlRenderer, AFrameLikeTheLastChangesNothingAndAMoveRedrawsOnlyWhereItWasAndIs) {
    Stage s;
    SpriteRenderer& square = s.Sprite("Square", "Sprites/White", {-1, 3, 0}, {1, 1});
    s.Sprite("Other", "Sprites/Halves", {1, -3, 0}, {1, 1});
    s.host.StepFrame();
    EXPECT_TRUE(s.renderer->drewFrame());
    s.host.StepFrame();
    EXPECT_FALSE(s.renderer->drewFrame()) << "nothing changed";
    // Paint a mark over the whole target (once what was drawn has reached it): a frame that
    // draws nothing leaves it.
    SDL_RenderFlush(s.target.renderer());
    SDL_SetClipRect(s.target.surface(), nullptr);
    SDL_FillRect(s.target.surface(), nullptr, SDL_MapRGBA(s.target.surface()->format, 255, 0, 255, 255));
    s.host.StepFrame();
    EXPECT_EQ(s.target.Pixel(45, 80), 0xFF00FFFFu);

    square.transform().localPosition = {-1, 2, 0};
    s.host.StepFrame();
    ASSERT_TRUE(s.renderer->drewFrame());
    long long area = 0;
    for (const SDL_Rect& r : s.renderer->damage()) area += static_cast<long long>(r.w) * r.h;
    EXPECT_LE(area, 2 * 18 * 18) << "the square's old and new place, a pixel of slack around";
    EXPECT_EQ(s.target.Pixel(29, 48), kWhite) << "where it is";
    EXPECT_EQ(s.target.Pixel(29, 28), kGreenish) << "where it was";
    EXPECT_EQ(s.target.Pixel(45, 80), 0xFF00FFFFu) << "untouched";
    EXPECT_EQ(s.target.Pixel(61, 128), 0xFF00FFFFu) << "the other picture, untouched";

    // A window that lost its pixels asks for the whole frame again.
    s.renderer->Invalidate();
    s.host.StepFrame();
    EXPECT_EQ(s.target.Pixel(45, 80), kGreenish);
    EXPECT_EQ(s.target.Pixel(61, 128), kBlue);
}

// Text lands on whole pixels too: a label that moves or grows by a fraction that rounds the
// same draws nothing (a pulsing pin's number), a pixel's move redraws it.
TEST(SdlRenderer, ALabelChangedByLessThanAPixelIsNotRedrawn) {
    const auto font = SdlText::FindDefaultFont();
    if (!font) GTEST_SKIP() << "no font";
    ASSERT_EQ(TTF_Init(), 0);
    {
        Stage s;
        SdlText text(s.target.renderer(), *font);
        s.renderer = std::make_unique<SdlRenderer>(s.target.renderer(), s.host.resources(), &text);
        s.host.world().SetRenderer(s.renderer.get());
        auto& canvasObject = GameObject::CreateUI("Front");
        Canvas& canvas = canvasObject.AddComponent<Canvas>();
        canvas.inFrontOfWorld = true;
        auto& go = GameObject::CreateUI("Label", &canvasObject.transform());
        RectTransform& rt = go.rectTransform();
        auto& label = go.AddComponent<Text>();
        label.text = "12";
        s.host.StepFrame();
        const float px = 1 / canvas.ScaleFactor();  // canvas units a pixel
        rt.sizeDelta = {60 * px, 30 * px};
        label.fontSize = static_cast<int>(20 * px);
        s.host.StepFrame();
        ASSERT_TRUE(s.renderer->drewFrame());
        struct Step {
            const char* what;
            Vec2 position;
            float scale;
            bool draws;
        };
        const Step steps[] = {{"a fifth of a pixel over", {0.2f, 0.2f}, 1, false},
                              {"a hundredth larger", {0.2f, 0.2f}, 1.01f, false},
                              {"a pixel over", {1.2f, 0.2f}, 1.01f, true},
                              {"a fifth larger", {1.2f, 0.2f}, 1.2f, true},
                              {"as it was", {1.2f, 0.2f}, 1.2f, false}};
        for (const Step& step : steps) {
            rt.anchoredPosition = step.position * px;
            rt.localScale = {step.scale, step.scale, 1};
            s.host.StepFrame();
            EXPECT_EQ(s.renderer->drewFrame(), step.draws) << step.what;
        }
        s.host.world().SetRenderer(nullptr);
        s.renderer.reset();
    }
    TTF_Quit();
}

class SdlRendererParts : public ::testing::TestWithParam<bool> {};

// Straight on the target, and through a texture of its own as with renderers whose target
// loses its pixels.
INSTANTIATE_TEST_SUITE_P(Targets, SdlRendererParts, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "ThroughATexture" : "OnTheTarget"; });

TEST_P(SdlRendererParts, FramesRedrawnInPartsMatchFramesDrawnWhole) {
    Stage s;
    s.renderer->KeepFrameInTexture(GetParam());
    // Pictures at fixed sizes moved, recoloured, faded, reordered, hidden and shown, behind
    // and in front of a UI panel with a see-through border and a clipped image.
    std::vector<SpriteRenderer*> sprites;
    const char* pictures[] = {"Sprites/White", "Sprites/Halves", "Sprites/Framed"};
    for (int i = 0; i < 6; ++i)
        sprites.push_back(&s.Sprite("S" + std::to_string(i), pictures[i % 3], {0, 0, 0}, {1.5f, 1.5f}, i % 3));
    Image& panel = s.UiImage(true, "Sprites/Framed", {0.2f, 0.3f}, {0.8f, 0.7f});
    Image& bar = s.UiImage(false, "Sprites/Halves", {0.1f, 0.1f}, {0.9f, 0.2f});
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.6f;
    Random random(7);
    for (int frame = 0; frame < 60; ++frame) {
        for (SpriteRenderer* sr : sprites) {
            switch (random.Range(0, 6)) {
                case 0:
                    sr->transform().localPosition = {random.Range(-3.f, 3.f), random.Range(-5.f, 5.f), 0};
                    break;
                case 1:
                    sr->color = {random.Range(0.f, 1.f), 1, random.Range(0.f, 1.f), random.Range(0.3f, 1.f)};
                    break;
                case 2:
                    sr->sortingOrder = random.Range(0, 4);
                    break;
                case 3:
                    sr->SetEnabled(!sr->enabled());
                    break;
                default:
                    break;  // most things hold still in most frames
            }
        }
        if (frame % 7 == 3) panel.SetEnabled(!panel.enabled());
        if (frame % 4 == 1) {
            // The panel moves while what is under it changes.
            const float dx = random.Range(-0.1f, 0.1f);
            panel.rectTransform().anchorMin = {0.2f + dx, 0.3f};
            panel.rectTransform().anchorMax = {0.8f + dx, 0.7f};
        }
        s.host.StepFrame();
        const std::vector<std::uint32_t> parts = Pixels(s.target);
        s.renderer->Invalidate();
        s.renderer->Render(s.host.world());
        ASSERT_EQ(parts, Pixels(s.target)) << "frame " << frame;
    }
}

TEST_P(SdlRendererParts, ManySmallAndSubPixelChangesMatchFramesDrawnWhole) {
    Stage s;
    s.renderer->KeepFrameInTexture(GetParam());
    // Small pictures all over the screen, drifting by fractions of a pixel: more changed areas
    // than are drawn apart, and frames whose fractions moved while their pixels may not have.
    // Sizes are fixed, so that both passes of a frame draw the same pictures.
    std::vector<SpriteRenderer*> sprites;
    const char* pictures[] = {"Sprites/White", "Sprites/Halves", "Sprites/Framed"};
    for (int i = 0; i < 48; ++i)
        sprites.push_back(&s.Sprite("S" + std::to_string(i), pictures[i % 3],
                                    {-2.5f + static_cast<float>(i % 6), -4.5f + static_cast<float>(i / 6) * 1.2f, 0},
                                    {0.5f, 0.5f}, i % 2));
    s.UiImage(true, "Sprites/Framed", {0.3f, 0.4f}, {0.7f, 0.6f});
    Random random(11);
    for (int frame = 0; frame < 80; ++frame) {
        for (SpriteRenderer* sr : sprites) {
            Vec3& at = sr->transform().localPosition;
            if (random.Range(0, 2) == 0) {
                at.x += random.Range(-0.03f, 0.03f);
                at.y += random.Range(-0.03f, 0.03f);
            }
        }
        s.host.StepFrame();
        const std::vector<std::uint32_t> parts = Pixels(s.target);
        s.renderer->Invalidate();
        s.renderer->Render(s.host.world());
        ASSERT_EQ(parts, Pixels(s.target)) << "frame " << frame;
    }
}

TEST(SdlRenderer, ChangesUnderTheSolidPartOfAPictureInFrontAreNotRedrawn) {
    Stage s;
    // The panel's solid centre spans pixels 18..72 by 32..128 (an eighth of the panel on each
    // side is its see-through border).
    s.UiImage(true, "Sprites/Framed", {0.1f, 0.1f}, {0.9f, 0.9f});
    SpriteRenderer& under = s.Sprite("Under", "Sprites/White", {0, 0, 0}, {1, 1});
    s.host.StepFrame();
    struct Case {
        const char* what;
        Vec3 to;
        bool redrawn;
    };
    const Case cases[] = {
        {"moved within the solid centre", {0.5f, 1, 0}, false},
        {"recoloured there", {0.5f, 1, 0}, false},
        {"moved out past the centre", {-2.3f, 1, 0}, true},
        {"back under the centre", {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        under.transform().localPosition = c.to;
        if (std::string(c.what) == "recoloured there") under.color = {1, 0, 0, 1};
        s.host.StepFrame();
        EXPECT_EQ(s.renderer->drewFrame(), c.redrawn) << c.what;
    }
}
