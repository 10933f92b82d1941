#include "engine/backend/sdl/SdlTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace Engine {

namespace {
// Larger than any window side we expect; a runaway scale must not ask for gigabytes.
constexpr int kMaxSide = 4096;
// A length attribute of the <svg> element ("64", "64px"); 0 when absent or not a plain number.
float SvgLength(const std::string& text, const char* attribute) {
    const auto open = text.find("<svg");
    if (open == std::string::npos) return 0;
    const auto close = text.find('>', open);
    const std::string tag = text.substr(open, close == std::string::npos ? std::string::npos : close - open);
    const std::string key = std::string(" ") + attribute + "=\"";
    const auto at = tag.find(key);
    if (at == std::string::npos) return 0;
    const char* start = tag.c_str() + at + key.size();
    char* end = nullptr;
    const float v = std::strtof(start, &end);
    if (end == start || (*end != '"' && std::string_view(end, 2) != "px")) return 0;
    return v > 0 ? v : 0;
}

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
    if (const Source* svg = FindSource(name)) {
        // SDL_image keeps the picture's proportions within the size asked for; a picture drawn
        // stretched is rasterised large enough on both axes and scaled down along one.
        int w = std::get<1>(key), h = std::get<2>(key);
        if (svg->width > 0 && svg->height > 0) {
            const float aspect = svg->width / svg->height;
            w = std::min(kMaxSide, std::max(w, static_cast<int>(std::ceil(static_cast<float>(h) * aspect))));
            h = std::min(kMaxSide, std::max(h, static_cast<int>(std::ceil(static_cast<float>(w) / aspect))));
        }
        SDL_RWops* rw = SDL_RWFromConstMem(svg->text.data(), static_cast<int>(svg->text.size()));
        if (rw != nullptr) {
            surface = IMG_LoadSizedSVG_RW(rw, w, h);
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

const SdlTextureCache::Source* SdlTextureCache::FindSource(const std::string& name) {
    if (auto it = sources_.find(name); it != sources_.end()) return &it->second;
    auto file = resources_.Resolve(name + ".svg");
    if (!file) return nullptr;
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Source source;
    source.text = text.str();
    source.width = SvgLength(source.text, "width");
    source.height = SvgLength(source.text, "height");
    return &sources_.emplace(name, std::move(source)).first->second;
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
