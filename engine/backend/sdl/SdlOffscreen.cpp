/*
 * Draws through a software renderer into a memory surface, from which Pixel reads colours back
 * directly.
 */
#include "engine/backend/sdl/SdlOffscreen.h"

namespace Engine {

SdlOffscreen::SdlOffscreen(int width, int height) {
    // A failed step leaves its pointer null and skips the next, so ok() is false.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ != nullptr) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlOffscreen::~SdlOffscreen() {
    // The renderer draws into the surface, so it goes first.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

std::uint32_t SdlOffscreen::Pixel(int x, int y) const {
    if (surface_ == nullptr || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // Draw calls may still be queued; the flush carries them out before the surface's memory is
    // read.
    SDL_RenderFlush(renderer_);
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    const Uint8* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), surface_->format, &r, &g, &b, &a);
    // Red goes in the top byte: opaque red gives 0xFF0000FF.
    return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
}

}  // namespace Engine
