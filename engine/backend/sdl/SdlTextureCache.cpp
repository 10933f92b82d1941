#include "engine/backend/sdl/SdlTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace Engine {

namespace {
// Larger than any window side we expect; a runaway scale must not ask for gigabytes.
constexpr int kMaxSide = 4096;
}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer, const Resources& resources, std::size_t maxBytes)
    : renderer_(renderer), resources_(resources), maxBytes_(maxBytes) {}

SdlTextureCache::~SdlTextureCache() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
}

int SdlTextureCache::StepSize(int pixels) {
    if (pixels <= 16) return std::max(1, pixels);
    // Steps of 1/16 of the next lower power of two: 16, 17, ... 32, 34, ... 64, 68, ...
    int pow2 = 16;
    while (pow2 * 2 <= pixels) pow2 *= 2;
    const int step = pow2 / 16;
    return std::min(kMaxSide, (pixels + step - 1) / step * step);
}

SDL_Texture* SdlTextureCache::Get(std::string_view resource, int width, int height) {
    if (width <= 0 || height <= 0 || resource.empty()) return nullptr;
    if (missing_.find(resource) != missing_.end()) return nullptr;
    Key key{std::string(resource), StepSize(width), StepSize(height)};
    if (auto it = entries_.find(key); it != entries_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.use);
        return it->second.texture;
    }

    const std::string name(resource);
    SDL_Surface* surface = nullptr;
    if (auto svg = resources_.Resolve(name + ".svg")) {
        SDL_RWops* rw = SDL_RWFromFile(svg->string().c_str(), "rb");
        if (rw != nullptr) {
            surface = IMG_LoadSizedSVG_RW(rw, std::get<1>(key), std::get<2>(key));
            SDL_RWclose(rw);
        }
    } else if (auto png = resources_.Resolve(name + ".png")) {
        surface = IMG_Load(png->string().c_str());
    } else {
        missing_.insert(name);
        Log::Error("picture " + name + ": no such SVG or PNG under " + resources_.Root().string());
        return nullptr;
    }
    if (surface == nullptr) {
        missing_.insert(name);
        Log::Error("picture " + name + ": cannot be read: " + IMG_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const std::size_t bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        Log::Error("picture " + name + ": no texture: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++rasterised_;
    lru_.push_front(key);
    entries_.emplace(key, Entry{texture, bytes, lru_.begin()});
    bytes_ += bytes;
    Evict();
    return texture;
}

void SdlTextureCache::Evict() {
    // The newest entry always stays, even when it alone is over the bound.
    while (bytes_ > maxBytes_ && lru_.size() > 1) {
        auto it = entries_.find(lru_.back());
        bytes_ -= it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
        lru_.pop_back();
    }
}

}  // namespace Engine
