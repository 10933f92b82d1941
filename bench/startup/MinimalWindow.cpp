// The yardstick for the game's start-up: the same libraries started the same way (SDL video with
// the plain window surface, SDL_ttf with DejaVu Sans, SDL_mixer at the game's format), the same
// 540 x 960 window and renderer, one frame presented, then out without closing the audio device.
// With `--idle SECONDS` it is also the yardstick for standing still: one opaque picture the size
// of the window copied and presented every frame at 40 frames a second, for that long (0: until
// closed).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What any game frame costs at least: a full-window opaque copy and a present, paced to 40 fps.
void Idle(SDL_Renderer* renderer, double seconds) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (picture == nullptr) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
            for (int x = 0; x < w; ++x)
                row[x] = 0xFF000000u | static_cast<Uint32>((x * 255 / w) << 16 | (y * 255 / h) << 8);
        }
        SDL_UnlockTexture(picture);
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 next = start;
    for (bool quit = false; !quit;) {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) quit = quit || e.type == SDL_QUIT;
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += freq / 40;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (seconds > 0 && static_cast<double>(now - start) >= seconds * static_cast<double>(freq)) break;
        if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / freq));
    }
    SDL_DestroyTexture(picture);
}

}  // namespace

int main(int argc, char** argv) {
    double idle = -1;
    if (argc == 3 && std::strcmp(argv[1], "--idle") == 0) {
        char* end = nullptr;
        idle = std::strtod(argv[2], &end);
        if (end == argv[2] || *end != '\0' || idle < 0) idle = -1;
    }
    if (argc != 1 && idle < 0) {
        std::fprintf(stderr, "usage: qm_startup_minimal [--idle SECONDS]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "minimal: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512);
    SDL_Window* window = SDL_CreateWindow("Quillmoor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // As the game: the software renderer unless SDL_RENDER_DRIVER asks for another.
    const char* forced = SDL_getenv("SDL_RENDER_DRIVER");
    const Uint32 kind = forced != nullptr && *forced != '\0' ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, kind | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "minimal: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {}
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("first frame\n");
    std::fflush(stdout);
    if (idle >= 0) Idle(renderer, idle);
    if (font != nullptr) TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 0;
}
