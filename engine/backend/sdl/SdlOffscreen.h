// A render target without a window: an SDL software renderer on a memory surface, for drawing
// the game where there is no display (tests, thumbnails) with the same renderer as the window.
#pragma once

#include <cstdint>

#include <SDL.h>

namespace Engine {

class SdlOffscreen {
public:
    SdlOffscreen(int width, int height);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int width() const { return surface_ != nullptr ? surface_->w : 0; }
    int height() const { return surface_ != nullptr ? surface_->h : 0; }
    // The colour at a pixel (top-left origin) as 0xRRGGBBAA; 0 outside.
    std::uint32_t Pixel(int x, int y) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace Engine
