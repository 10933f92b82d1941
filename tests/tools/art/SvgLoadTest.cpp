// Every SVG under assets/Sprites rasterises through SDL_image (the loader the game uses) to a
// picture with a size and with something drawn in it; the sprite names the game asks for exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef QM_NO_SDL_IMAGE
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

// Checks the sprite folder on disk in three independent ways. One test rasterises the SVG files
// and counts visible pixels, one looks for a fixed list of file names, and one searches the SVG
// source for elements that must not be used. The first and last share AllSvgs, so a new file is
// covered without being registered. Only the rasterising test needs SDL; the others also run in a
// build without it.
const std::filesystem::path Sprites = std::filesystem::path(QM_SOURCE_DIR) / "assets" / "Sprites";

// Sorted because directory iteration has no fixed order; failures then come out in the same order
// on each run.
std::vector<std::filesystem::path> AllSvgs() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Sprites))
        if (e.is_regular_file() && e.path().extension() == ".svg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SvgLoad, EverySpriteRasterisesWithVisiblePixels) {
#ifdef QM_NO_SDL_IMAGE
    GTEST_SKIP() << "built without SDL";
#else
    const auto files = AllSvgs();
    // With no files the loop would not run and the test would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
        ASSERT_NE(rw, nullptr);
        // The 1 hands the stream over: SDL_image closes it whether or not the load succeeds.
        SDL_Surface* loaded = IMG_Load_RW(rw, 1);
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        EXPECT_GT(loaded->w, 0);
        EXPECT_GT(loaded->h, 0);
        // Converted so that alpha is known to be the fourth byte of each pixel, whatever format
        // the loader returned.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        // Counts pixels with alpha above 16, so a nearly transparent haze does not pass as a
        // drawing. A 100x100 picture needs 101 of them, as 101 * 100 > 10000. Rows are stepped by
        // pitch, which may be wider than w * 4.
        std::size_t visible = 0;
        const auto* bytes = static_cast<const Uint8*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (bytes[y * rgba->pitch + x * 4 + 3] > 16) ++visible;
        // Not blank: at least 1% of the picture is drawn.
        EXPECT_GT(visible * 100, static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h)) << visible;
        SDL_FreeSurface(rgba);
    }
#endif
}

TEST(SvgLoad, TheSpritesTheGameNamesExist) {
    // With the loops below this makes 109 names: 20 here, 24 for icons, 49 for elements and 16 for
    // packs. They are relative to the sprite folder and have no extension.
    std::vector<std::string> names{"FingerHint",        "Backgrounds/Title", "Backgrounds/Map",    "UI/Button",
                                   "UI/Button_pressed", "UI/DialogPanel",    "UI/StarFull",        "UI/StarEmpty",
                                   "UI/Lock",           "UI/LevelPinOpen",   "UI/LevelPinCurrent", "UI/LevelPinLocked",
                                   "UI/SliderTrack",    "UI/SliderHandle",   "UI/LoadingPanel",    "UI/LoadingSpinner",
                                   "UI/Fade",           "UI/ProgressFrame",  "UI/ProgressFill",    "UI/Logo"};
    for (const char* icon : {"Pause", "Restart", "Hint", "SoundOn", "SoundOff", "Settings", "Back", "Close", "Play",
                             "Next", "Share", "Rate"}) {
        names.push_back(std::string("UI/Icon") + icon);
        names.push_back(std::string("UI/Icon") + icon + "_pressed");
    }
    // The empty suffix stands for the element's idle picture, such as Elements/Fire.
    for (const char* element : {"Cloud", "Crystal", "Earth", "Fire", "Gold", "Water", "Rock"})
        for (const char* frame : {"", "_blink", "_action", "_rebel", "_fall", "_delete1", "_delete2"})
            names.push_back(std::string("Elements/") + element + frame);
    for (int pack = 1; pack <= 8; ++pack) {
        names.push_back("Backgrounds/Pack" + std::to_string(pack));
        names.push_back("Map/Piece" + std::to_string(pack));
    }
    // EXPECT carries on after a failure, so one run reports all the missing names.
    for (const std::string& name : names) EXPECT_TRUE(std::filesystem::exists(Sprites / (name + ".svg"))) << name;
    // Every pack has at least one drifting particle.
    for (int pack = 1; pack <= 8; ++pack) {
        // The underscore after the number keeps Pack1 from being satisfied by a name such as
        // Pack10_x.
        bool found = false;
        for (const auto& e : std::filesystem::directory_iterator(Sprites / "Effects"))
            found = found || e.path().filename().string().starts_with("Pack" + std::to_string(pack) + "_");
        EXPECT_TRUE(found) << "Pack" << pack;
    }
}

// Only what the rasteriser understands: it would silently drop the rest.
TEST(SvgLoad, SpritesUseOnlyTheSupportedSubset) {
    // This is a plain text search, so a banned word inside an XML comment fails as well, and
    // "href=" also catches xlink:href=.
    for (const auto& file : AllSvgs()) {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* banned :
             {"<text", "<filter", "<mask", "<clipPath", "<style", "<image", "<use", "href=", "<pattern"})
            EXPECT_EQ(text.find(banned), std::string::npos) << file.string() << " uses " << banned;
    }
}

}  // namespace
