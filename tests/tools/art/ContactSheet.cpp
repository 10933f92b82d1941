// qm_artsheet: rasterises SVG sprites exactly as the game does (SDL_image) and lays them out on
// one PNG, so the art can be looked at side by side; --vision shows the sheet as a colour-blind
// player (Machado 2009, severity 1) or in greyscale would see it.
//   qm_artsheet [--vision protanopia|deuteranopia|tritanopia|grey|all] OUT.png CELL COLUMNS FILE.svg...
// "all" stacks the sheet five times: as drawn, then for each of the four.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Draws a set of SVG files into a checkered grid on one RGBA surface, can then recolour that
// surface for a kind of colour vision, and saves it as a PNG. main reads the arguments, sizes the
// sheet, and blits the pictures in argument order, row by row. Simulate changes finished pixels in
// place, so it has to run after the last blit. It works on linear light, which is why the two sRGB
// curves here bracket its matrix step.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// Rewrites every pixel as seen with the given kind of colour vision.
bool Simulate(SDL_Surface* sheet, const char* vision, int top, int bottom) {
    // Row-major 3x3 matrices for linear RGB. The rows of the first three sum to about 1, so
    // neutral greys come out unchanged.
    static const double protan[9] = {0.152286, 1.052583,  -0.204868, 0.114503, 0.786281,
                                     0.099216, -0.003882, -0.048116, 1.051998};
    static const double deutan[9] = {0.367322, 0.860646,  -0.227968, 0.280085, 0.672501,
                                     0.047413, -0.011820, 0.042940,  0.968881};
    static const double tritan[9] = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                     0.147602, 0.004733,  0.691367,  0.303900};
    // Three equal rows put the same luminance into red, green and blue.
    static const double grey[9] = {0.2126729, 0.7151522, 0.0721750, 0.2126729, 0.7151522,
                                   0.0721750, 0.2126729, 0.7151522, 0.0721750};
    const double* m = !std::strcmp(vision, "protanopia")     ? protan
                      : !std::strcmp(vision, "deuteranopia") ? deutan
                      : !std::strcmp(vision, "tritanopia")   ? tritan
                      : !std::strcmp(vision, "grey")         ? grey
                                                             : nullptr;
    if (!m) return false;
    auto* px = static_cast<Uint8*>(sheet->pixels);
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < sheet->w; ++x) {
            // RGBA32 puts red, green, blue and alpha in this byte order on any machine. Rows are
            // pitch bytes apart, and alpha at p[3] stays as it was.
            Uint8* p = px + y * sheet->pitch + x * 4;
            // All three channels are read before the loop below overwrites them, since each output
            // needs the original three.
            const double l[3] = {ToLinear(p[0] / 255.0), ToLinear(p[1] / 255.0), ToLinear(p[2] / 255.0)};
            for (int c = 0; c < 3; ++c) {
                // The matrices can leave the 0 to 1 range. Pure red under protan gives blue
                // -0.003882, which unclamped would become -13 and wrap to 243 in a Uint8.
                const double v = std::clamp(m[c * 3] * l[0] + m[c * 3 + 1] * l[1] + m[c * 3 + 2] * l[2], 0.0, 1.0);
                p[c] = static_cast<Uint8>(std::lround(ToSrgb(v) * 255.0));
            }
        }
    }
    return true;
}

}  // namespace

// Exits with 2 for bad arguments, 1 if a surface, a picture or the save fails, and 0 otherwise.
int main(int argc, char** argv) {
    const char* vision = nullptr;
    if (argc > 2 && !std::strcmp(argv[1], "--vision")) {
        vision = argv[2];
        // Shifting past the option leaves OUT, CELL, COLUMNS and the files at argv[1] onwards in
        // both forms of the call.
        argv += 2;
        argc -= 2;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: qm_artsheet OUT.png CELL COLUMNS FILE.svg...\n");
        return 2;
    }
    const int cell = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    const int count = argc - 4;
    // atoi gives 0 for text that is not a number, so that is refused here too, before columns is
    // used as a divisor.
    if (cell <= 0 || columns <= 0) {
        std::fprintf(stderr, "qm_artsheet: CELL and COLUMNS must be positive\n");
        return 2;
    }
    // Rounds up: 7 files in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    const int pad = cell / 8;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * (cell + pad) + pad, rows * (cell + pad) + pad, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return 1;
    // A mid-tone checker shows both light and dark art and any stray transparency.
    for (int y = 0; y < sheet->h; y += 16) {
        for (int x = 0; x < sheet->w; x += 16) {
            SDL_Rect r{x, y, 16, 16};
            const bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            SDL_FillRect(sheet, &r,
                         dark ? SDL_MapRGB(sheet->format, 92, 104, 128) : SDL_MapRGB(sheet->format, 108, 120, 146));
        }
    }
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        SDL_RWops* rw = SDL_RWFromFile(argv[4 + i], "rb");
        SDL_Surface* probe = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!probe) {
            std::fprintf(stderr, "qm_artsheet: %s: %s\n", argv[4 + i], IMG_GetError());
            // A picture that fails keeps its empty cell, and the sheet is still saved, but the
            // exit code becomes 1.
            ++failures;
            continue;
        }
        // The first load serves just to learn the natural size. A 200x100 picture in a cell of 128
        // gets min(0.64, 1.28), so it is drawn at 128x64.
        const double scale = std::min(static_cast<double>(cell) / probe->w, static_cast<double>(cell) / probe->h);
        const int w = std::max(1, static_cast<int>(probe->w * scale)),
                  h = std::max(1, static_cast<int>(probe->h * scale));
        SDL_FreeSurface(probe);
        // IMG_Load_RW closed the first stream, so the file is opened again. The sized loader
        // leaves its stream open, hence the explicit close.
        rw = SDL_RWFromFile(argv[4 + i], "rb");
        SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!img) {
            ++failures;
            continue;
        }
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        // Centres the picture in its cell. With cell 128, pad 16 and 3 columns, a 128x64 picture
        // at i = 4 lands at x = 160, y = 192.
        SDL_Rect dst{pad + (i % columns) * (cell + pad) + (cell - img->w) / 2,
                     pad + (i / columns) * (cell + pad) + (cell - img->h) / 2, img->w, img->h};
        SDL_BlitSurface(img, nullptr, sheet, &dst);
        SDL_FreeSurface(img);
    }
    if (vision && !std::strcmp(vision, "all")) {
        const char* kinds[] = {"protanopia", "deuteranopia", "tritanopia", "grey"};
        SDL_Surface* stack = SDL_CreateRGBSurfaceWithFormat(0, sheet->w, sheet->h * 5, 32, SDL_PIXELFORMAT_RGBA32);
        for (int k = 0; k < 5 && stack; ++k) {
            SDL_Rect dst{0, k * sheet->h, sheet->w, sheet->h};
            // Without blending the strip is an exact copy, alpha included.
            SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(sheet, nullptr, stack, &dst);
            if (k > 0) Simulate(stack, kinds[k - 1], k * sheet->h, (k + 1) * sheet->h);
        }
        SDL_FreeSurface(sheet);
        sheet = stack;
        // Cleared so that "all" does not reach the single-vision call below, where Simulate would
        // refuse it.
        vision = nullptr;
        if (!sheet) return 1;
    }
    if (vision && !Simulate(sheet, vision, 0, sheet->h)) {
        std::fprintf(stderr, "qm_artsheet: unknown vision '%s'\n", vision);
        SDL_FreeSurface(sheet);
        return 2;
    }
    const int saved = IMG_SavePNG(sheet, argv[1]);
    SDL_FreeSurface(sheet);
    return saved == 0 && failures == 0 ? 0 : 1;
}
