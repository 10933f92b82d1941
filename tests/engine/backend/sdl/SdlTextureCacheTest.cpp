// Rasterisation sizes: exact for pictures that hold still, stepped while an animation scales
// them; and the cache's bound.
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(SdlTextureCache, StillPicturesAreExactAndScalingOnesShareSteps) {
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
    EXPECT_EQ(cache.rasterised(), 1);

    // A scale animation: 98 then 99 share the step of 100.
    cache.NextFrame();
    SDL_Texture* moving = cache.Get("Sprites/White", 98, 98);
    EXPECT_EQ(WidthOf(moving), SdlTextureCache::StepSize(98));
    cache.NextFrame();
    EXPECT_EQ(cache.Get("Sprites/White", 99, 99), moving);
    EXPECT_EQ(cache.rasterised(), 2);
    // Come to rest: exact again from the next frame on.
    cache.NextFrame();
    SDL_Texture* rest = cache.Get("Sprites/White", 99, 99);
    EXPECT_EQ(WidthOf(rest), 99);
    EXPECT_EQ(cache.rasterised(), 3);

    // Two sizes of one picture in one frame, both holding still, are both exact.
    cache.NextFrame();
    EXPECT_EQ(cache.Get("Sprites/White", 99, 99), rest);
    EXPECT_EQ(WidthOf(cache.Get("Sprites/White", 40, 40)), 40);

    cache.Get("Sprites/Halves", 10, 10, &opaque);
    EXPECT_TRUE(opaque);
    EXPECT_EQ(cache.Get("Sprites/White", 0, 10), nullptr);
    EXPECT_EQ(cache.Get("", 10, 10), nullptr);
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
