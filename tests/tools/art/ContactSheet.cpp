// qm_artsheet: rasterises SVG sprites exactly as the game does (SDL_image) and lays them out on
// one PNG, so the art can be looked at side by side.  qm_artsheet OUT.png CELL COLUMNS FILE.svg...
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: qm_artsheet OUT.png CELL COLUMNS FILE.svg...\n");
        return 2;
    }
    const int cell = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);
    const int count = argc - 4;
    if (cell <= 0 || columns <= 0) {
        std::fprintf(stderr, "qm_artsheet: CELL and COLUMNS must be positive\n");
        return 2;
    }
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
            SDL_FillRect(sheet, &r, dark ? SDL_MapRGB(sheet->format, 92, 104, 128) : SDL_MapRGB(sheet->format, 108, 120, 146));
        }
    }
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        SDL_RWops* rw = SDL_RWFromFile(argv[4 + i], "rb");
        SDL_Surface* probe = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!probe) {
            std::fprintf(stderr, "qm_artsheet: %s: %s\n", argv[4 + i], IMG_GetError());
            ++failures;
            continue;
        }
        const double scale = std::min(static_cast<double>(cell) / probe->w, static_cast<double>(cell) / probe->h);
        const int w = std::max(1, static_cast<int>(probe->w * scale)), h = std::max(1, static_cast<int>(probe->h * scale));
        SDL_FreeSurface(probe);
        rw = SDL_RWFromFile(argv[4 + i], "rb");
        SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
        if (!img) {
            ++failures;
            continue;
        }
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{pad + (i % columns) * (cell + pad) + (cell - img->w) / 2, pad + (i / columns) * (cell + pad) + (cell - img->h) / 2,
                     img->w, img->h};
        SDL_BlitSurface(img, nullptr, sheet, &dst);
        SDL_FreeSurface(img);
    }
    const int saved = IMG_SavePNG(sheet, argv[1]);
    SDL_FreeSurface(sheet);
    return saved == 0 && failures == 0 ? 0 : 1;
}
