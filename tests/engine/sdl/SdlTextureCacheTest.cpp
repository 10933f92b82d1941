// Rasterisation sizes and the cache's reuse and bound.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlTextureCache.h"
#include "engine/platform/Resources.h"

using namespace Engine;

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

TEST(SdlTextureCache, NearbySizesShareOneRasterisationAndTheBoundEvictsTheOldest) {
    SdlOffscreen target(8, 8);
    Resources resources(std::filesystem::path(QM_TESTS_DIR) / "engine/sdl/fixtures");
    // Room for two 100 x 100 pictures and a little more.
    SdlTextureCache cache(target.renderer(), resources, 2 * 100 * 100 * 4 + 1000);
    SDL_Texture* a = cache.Get("Sprites/White", 97, 97);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.Get("Sprites/White", 98, 100), a);
    EXPECT_EQ(cache.rasterised(), 1);

    // Stretched: rasterised at 200 x 200 and squeezed, so one of these fills the bound alone.
    cache.Get("Sprites/White", 50, 200);
    EXPECT_EQ(cache.count(), 1u);
    cache.Get("Sprites/White", 60, 60);
    cache.Get("Sprites/White", 70, 70);
    EXPECT_EQ(cache.rasterised(), 4);
    EXPECT_LE(cache.bytes(), 2u * 100 * 100 * 4 + 1000);
    EXPECT_EQ(cache.count(), 2u);  // the stretched one made room for the two small ones
    cache.Get("Sprites/White", 97, 97);  // long gone
    EXPECT_EQ(cache.rasterised(), 5);

    EXPECT_EQ(cache.Get("Sprites/White", 0, 10), nullptr);
    EXPECT_EQ(cache.Get("", 10, 10), nullptr);
}
