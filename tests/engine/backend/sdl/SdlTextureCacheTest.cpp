// Rasterisation sizes: exact for pictures that hold still or come on screen, what is made scaled
// while an animation scales them; solid parts; and what the cache lets go of.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlTextureCache.h"
#include "engine/platform/Resources.h"

using namespace Engine;

namespace {

int WidthOf(SDL_Texture* t) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    return w;
}

}  // namespace

TEST(SdlTextureCache, StepSizesNeverShrinkAPictureAndStayWithinAFewPercent) {
    int previous = 0;
    for (int p = 1; p <= 5000; ++p) {
        const int s = SdlTextureCache::StepSize(p);
        ASSERT_GE(s, std::min(p, 4096)) << p;
        ASSERT_LE(s, p + p / 16 + 1) << p;
        ASSERT_GE(s, previous) << p;
        previous = s;
    }
    EXPECT_EQ(SdlTextureCache::StepSize(100000), 4096);
}

TEST(SdlTextureCache, StillPicturesAreExactAndAnimationsScaleWhatIsMade) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    SdlTextureCache cache(target.renderer(), resources);
    bool opaque = false;
    SDL_Texture* still = cache.Get("Sprites/White", 97, 97, &opaque);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(WidthOf(still), 97);
    EXPECT_TRUE(opaque);
    cache.NextFrame();
    EXPECT_EQ(cache.Get("Sprites/White", 97, 97), still);

    // A block breathing a few percent either way is its picture at rest, scaled.
    for (int size : {99, 101, 95, 97, 100}) {
        cache.NextFrame();
        EXPECT_EQ(cache.Get("Sprites/White", size, size), still) << size;
    }
    EXPECT_EQ(cache.rasterised(), 1);

    // Growing well past it (a dialog popping up) makes one picture a step larger than asked,
    // which the next sizes up to it share.
    cache.NextFrame();
    SDL_Texture* grown = cache.Get("Sprites/White", 140, 140);
    EXPECT_EQ(WidthOf(grown), SdlTextureCache::GrowSize(140));
    EXPECT_GT(SdlTextureCache::GrowSize(140), 160);
    cache.NextFrame();
    EXPECT_EQ(cache.Get("Sprites/White", 160, 160), grown);
    EXPECT_EQ(cache.rasterised(), 2);

    // Held at one size, it is made at exactly that size once, and kept.
    SDL_Texture* rest = nullptr;
    for (int frame = 0; frame <= SdlTextureCache::stillFrames + 3; ++frame) {
        cache.NextFrame();
        rest = cache.Get("Sprites/White", 150, 150);
    }
    EXPECT_EQ(WidthOf(rest), 150);
    EXPECT_EQ(cache.rasterised(), 3);

    // Pictures that come on screen are exact from their first frame, several sizes at once.
    cache.NextFrame();
    EXPECT_EQ(WidthOf(cache.Get("Sprites/Halves", 40, 40, &opaque)), 40);
    EXPECT_TRUE(opaque);
    EXPECT_EQ(WidthOf(cache.Get("Sprites/Halves", 60, 60)), 60);

    EXPECT_EQ(cache.Get("Sprites/White", 0, 10), nullptr);
    EXPECT_EQ(cache.Get("", 10, 10), nullptr);
}

TEST(SdlTextureCache, PicturesAreMadeAtExactlyTheSizeAskedAndKnowTheirSolidPart) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    SdlTextureCache cache(target.renderer(), resources);
    // Sizes a pixel off the picture's proportions come out as asked, not a pixel short, so
    // that they are copied, not stretched, every frame.
    struct Case {
        const char* picture;
        int w, h;
        bool opaque;
        SDL_Rect solid;
    };
    const Case cases[] = {
        {"Sprites/White", 540, 541, true, {0, 0, 540, 541}},
        {"Sprites/White", 101, 100, true, {0, 0, 101, 100}},
        {"Sprites/White", 50, 200, true, {0, 0, 50, 200}},
        // A transparent margin of an eighth on each side: the centre hides what is under it.
        {"Sprites/Framed", 64, 64, false, {8, 8, 48, 48}},
        {"Sprites/Framed", 128, 64, false, {16, 8, 96, 48}},
    };
    for (const Case& c : cases) {
        bool opaque = !c.opaque;
        SDL_Rect solid{};
        SDL_Texture* t = cache.Get(c.picture, c.w, c.h, &opaque, &solid);
        ASSERT_NE(t, nullptr) << c.picture;
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, c.w) << c.picture << " " << c.w << "x" << c.h;
        EXPECT_EQ(h, c.h) << c.picture << " " << c.w << "x" << c.h;
        EXPECT_EQ(opaque, c.opaque) << c.picture;
        // The rasteriser's anti-aliasing may eat a pixel at the edge of the solid part.
        EXPECT_NEAR(solid.x, c.solid.x, 1) << c.picture << " " << c.w;
        EXPECT_NEAR(solid.y, c.solid.y, 1) << c.picture << " " << c.w;
        EXPECT_NEAR(solid.w, c.solid.w, 2) << c.picture << " " << c.w;
        EXPECT_NEAR(solid.h, c.solid.h, 2) << c.picture << " " << c.w;
    }
}

TEST(SdlTextureCache, PicturesNotDrawnForAWhileAreLetGo) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    SdlTextureCache cache(target.renderer(), resources);
    cache.Get("Sprites/Halves", 300, 300);  // the screen left behind
    for (int frame = 0; frame < SdlTextureCache::idleFrames; ++frame) {
        cache.NextFrame();
        cache.Get("Sprites/White", 20, 20);  // the screen now shown
    }
    EXPECT_EQ(cache.count(), 2u) << "not yet";
    cache.NextFrame();
    cache.Get("Sprites/White", 20, 20);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.bytes(), 20u * 20 * 4);
    // Back on that screen, it is made again.
    cache.NextFrame();
    EXPECT_NE(cache.Get("Sprites/Halves", 300, 300), nullptr);
    EXPECT_EQ(cache.rasterised(), 3);
}

TEST(SdlTextureCache, TheBoundEvictsTheLeastRecentlyDrawn) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    // Room for two 100 x 100 pictures and a little more.
    SdlTextureCache cache(target.renderer(), resources, 2 * 100 * 100 * 4 + 1000);
    cache.Get("Sprites/White", 100, 100);
    // Drawn stretched, a picture is rasterised at exactly the stretched size.
    SDL_Texture* tall = cache.Get("Sprites/White", 50, 200);
    int w = 0, h = 0;
    SDL_QueryTexture(tall, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(cache.count(), 2u);
    cache.Get("Sprites/White", 60, 60);  // over the bound: the 100 x 100 one goes
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_LE(cache.bytes(), 2u * 100 * 100 * 4 + 1000);
    EXPECT_EQ(cache.Get("Sprites/White", 50, 200), tall);
    cache.Get("Sprites/White", 100, 100);  // rasterised again
    EXPECT_EQ(cache.rasterised(), 4);
}

TEST(SdlTextureCache, LargePicturesAreKeptOnDiskForTheNextStart) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    const auto folder =
        std::filesystem::path(::testing::TempDir()) / ("qm_picture_cache_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    auto firstPixel = [&](SDL_Texture* t) {
        // Read back through a render onto the offscreen surface, one pixel at the top left.
        SDL_Rect src{0, 0, 1, 1}, dst{0, 0, 1, 1};
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(target.renderer(), t, &src, &dst);
        return target.Pixel(0, 0);
    };
    {
        SdlTextureCache cache(target.renderer(), resources);
        cache.SetDiskCache(folder);
        cache.Get("Sprites/Halves", 300, 300);
        cache.Get("Sprites/Halves", 20, 20);  // small ones are cheaper to rasterise than to read
        EXPECT_EQ(cache.readFromDisk(), 0);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    }
    {
        SdlTextureCache cache(target.renderer(), resources);
        cache.SetDiskCache(folder);
        SDL_Texture* t = cache.Get("Sprites/Halves", 300, 300);
        EXPECT_EQ(cache.readFromDisk(), 1);
        EXPECT_EQ(cache.rasterised(), 1);  // counted as made, from the file
        EXPECT_EQ(firstPixel(t), 0xFF0000FFu);
    }
    // A damaged file is rasterised again, not shown.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::resize_file(entry.path(), 100);
    {
        SdlTextureCache cache(target.renderer(), resources);
        cache.SetDiskCache(folder);
        SDL_Texture* t = cache.Get("Sprites/Halves", 300, 300);
        EXPECT_EQ(cache.readFromDisk(), 0);
        EXPECT_EQ(firstPixel(t), 0xFF0000FFu);
    }
    std::filesystem::remove_all(folder);
}

// Pixels of a picture as drawn pixel for pixel onto a target of its size.
std::vector<std::uint32_t> PixelsOf(SdlOffscreen& target, SDL_Texture* t) {
    std::vector<std::uint32_t> out;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(target.renderer(), t, nullptr, nullptr);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) out.push_back(target.Pixel(x, y));
    return out;
}

TEST(SdlTextureCache, PicturesAskedForAheadAreTakenInAFewAFrameAsTheyWouldBeDrawn) {
    const int w = 120, h = 400;  // under the disk cache's size
    SdlOffscreen target(w, h);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    SdlTextureCache ahead(target.renderer(), resources), whole(target.renderer(), resources);
    ahead.Prepare("Sprites/Bands", 600, 2000);  // large, and no disk cache to take it: not made ahead
    EXPECT_EQ(ahead.preparing(), 0u);
    ahead.Prepare("Sprites/Bands", w, h);
    ahead.Prepare("Sprites/Bands", w, h);  // asked twice, made once
    ahead.Prepare("Sprites/Nowhere", w, h);  // no such picture: nothing to do
    const int sizes = SdlTextureCache::kTakenPerFrame + 2;
    for (int i = 1; i <= sizes; ++i) ahead.Prepare("Sprites/Halves", 10 * i, 10 * i);
    EXPECT_EQ(ahead.preparing(), static_cast<std::size_t>(1 + sizes));
    ahead.WaitForPrepared();
    EXPECT_EQ(ahead.rasterised(), 0);  // made, but not in the cache until a frame takes them
    // A frame takes in a few at most, so that no frame is held up by a heap of them.
    ahead.NextFrame();
    EXPECT_EQ(ahead.count(), static_cast<std::size_t>(SdlTextureCache::kTakenPerFrame));
    ahead.NextFrame();
    EXPECT_EQ(ahead.count(), static_cast<std::size_t>(1 + sizes));
    EXPECT_EQ(ahead.preparing(), 0u);
    const long long made = ahead.rasterised();

    // Drawn: the picture made ahead, nothing rasterised again, the same pixels.
    SDL_Texture* ready = ahead.Get("Sprites/Bands", w, h);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ahead.rasterised(), made);
    EXPECT_EQ(PixelsOf(target, ready), PixelsOf(target, whole.Get("Sprites/Bands", w, h)));
}

TEST(SdlTextureCache, LargePicturesAskedForAheadGoToTheDiskCacheOnly) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    const auto folder =
        std::filesystem::path(::testing::TempDir()) / ("qm_picture_ahead_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        SdlTextureCache cache(target.renderer(), resources);
        cache.SetDiskCache(folder);
        cache.Prepare("Sprites/Bands", 300, 600);
        cache.Prepare("Sprites/Halves", 30, 30);  // small: kept in memory
        cache.WaitForPrepared();
        cache.NextFrame();
        EXPECT_EQ(cache.count(), 1u);
        EXPECT_EQ(cache.bytes(), 30u * 30u * 4u);
        // Drawn: read back from the file.
        cache.Get("Sprites/Bands", 300, 600);
        EXPECT_EQ(cache.readFromDisk(), 1);
        // Drawn before it is ready, it is made then, and no longer waited for.
        cache.Prepare("Sprites/Bands", 300, 900);
        cache.Get("Sprites/Bands", 300, 900);
        EXPECT_EQ(cache.preparing(), 0u);
        cache.WaitForPrepared();
        cache.NextFrame();
    }
    {
        // The next start finds them on disk: nothing to make.
        SdlTextureCache cache(target.renderer(), resources);
        cache.SetDiskCache(folder);
        cache.Prepare("Sprites/Bands", 300, 600);
        cache.Prepare("Sprites/Bands", 300, 900);
        EXPECT_EQ(cache.preparing(), 0u);
    }
    std::filesystem::remove_all(folder);
}

TEST(SdlTextureCache, ALargePictureHeldAPixelOffIsMadeOnTheThreadWhileTheOneMadeServes) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("qm_picture_off_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        SdlTextureCache cache(target.renderer(), resources);
        cache.SetDiskCache(folder);
        SDL_Texture* made = cache.Get("Sprites/Bands", 300, 960);
        // A scroll rounds it a pixel taller, and it holds still there.
        SDL_Texture* shown = nullptr;
        for (int frame = 0; frame <= SdlTextureCache::stillFrames + 1; ++frame) {
            cache.NextFrame();
            shown = cache.Get("Sprites/Bands", 300, 961);
        }
        EXPECT_EQ(shown, made);
        EXPECT_EQ(cache.rasterised(), 1);
        EXPECT_EQ(cache.preparing(), 1u);
        cache.WaitForPrepared();
        cache.NextFrame();
        shown = cache.Get("Sprites/Bands", 300, 961);
        int w = 0, h = 0;
        SDL_QueryTexture(shown, nullptr, nullptr, &w, &h);
        EXPECT_EQ(h, 961);
        EXPECT_EQ(cache.readFromDisk(), 1);
    }
    std::filesystem::remove_all(folder);
}

// A dialog popping up grows from nothing past its rest and back. Asked for ahead at its rest, its
// picture is made once on the thread (a large one read back from the disk cache) instead of at
// each step of the growth on the frame.
TEST(SdlTextureCache, APictureGrowingToWhereItWasAskedForAheadIsMadeOnce) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/backend/sdl/fixtures");
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("qm_picture_grow_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const float growth[] = {0.1f, 0.25f, 0.45f, 0.7f, 0.9f, 1.05f, 1.1f};
    struct Case {
        const char* picture;
        int w, h;
    };
    for (const Case& c : {Case{"Sprites/Bands", 300, 600}, Case{"Sprites/Halves", 60, 60}}) {
        SCOPED_TRACE(c.picture);
        auto grow = [&](SdlTextureCache& cache, bool waitAfterFirst) {
            SDL_Texture* shown = nullptr;
            for (float s : growth) {
                cache.NextFrame();
                shown = cache.Get(c.picture, static_cast<int>(c.w * s), static_cast<int>(c.h * s));
                if (waitAfterFirst) cache.WaitForPrepared();
                waitAfterFirst = false;
            }
            for (int frame = 0; frame <= SdlTextureCache::stillFrames + 1; ++frame) {
                cache.NextFrame();
                shown = cache.Get(c.picture, c.w, c.h);
            }
            return shown;
        };
        SdlTextureCache plain(target.renderer(), resources);
        plain.SetDiskCache(folder / "plain");
        grow(plain, false);
        EXPECT_GT(plain.rasterised(), 3);

        SdlTextureCache ahead(target.renderer(), resources);
        ahead.SetDiskCache(folder / "ahead");
        ahead.Prepare(c.picture, c.w, c.h);
        SDL_Texture* rest = grow(ahead, true);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(WidthOf(rest), c.w);
        // The first, tiny step is made on the frame: the thread has not finished yet.
        EXPECT_EQ(ahead.rasterised(), 2);
        EXPECT_EQ(ahead.readFromDisk(), c.w * c.h >= SdlTextureCache::diskCacheMinPixels ? 1 : 0);
    }
    std::filesystem::remove_all(folder);
}
