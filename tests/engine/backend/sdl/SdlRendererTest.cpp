// The window's renderer drawn into an offscreen surface: placement through the camera, tint,
// alpha, mirroring, order, canvases behind and in front, fills, clipping to the game's area,
// missing pictures, and the screenshot file.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "tests/support/TempFolder.h"
#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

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
