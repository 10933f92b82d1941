#include "engine/backend/sdl/SdlTextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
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

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

constexpr char kDiskMagic[4] = {'Q', 'M', 'P', '1'};

// The SVG with its <svg> element sized w x h and told not to keep its view box's proportions;
// empty when it has no view box to stretch.
std::string StretchedSvg(const std::string& text, int w, int h) {
    const auto open = text.find("<svg");
    if (open == std::string::npos) return {};
    const auto close = text.find('>', open);
    if (close == std::string::npos) return {};
    std::string tag = text.substr(open, close - open);
    if (tag.find("viewBox=\"") == std::string::npos) return {};
    for (const char* attribute : {" width=\"", " height=\"", " preserveAspectRatio=\""}) {
        const auto at = tag.find(attribute);
        if (at == std::string::npos) continue;
        const auto end = tag.find('"', at + std::strlen(attribute));
        if (end == std::string::npos) return {};
        tag.erase(at, end + 1 - at);
    }
    tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
    return text.substr(0, open) + tag + text.substr(close);
}

// A cached picture's file, read up to its pixels; failed unless its header is ours and names
// this size.
std::ifstream OpenCached(const std::filesystem::path& file, int w, int h) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    std::int32_t size[2] = {};
    in.read(magic, 4);
    in.read(reinterpret_cast<char*>(size), sizeof size);
    if (in && (std::memcmp(magic, kDiskMagic, 4) != 0 || size[0] != w || size[1] != h)) in.setstate(std::ios::failbit);
    return in;
}

}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer, const Resources& resources, std::size_t maxBytes)
    : renderer_(renderer), resources_(resources), maxBytes_(maxBytes) {
    // The software renderer's textures are plain surfaces: a locked one is its own pixels, so a
    // picture from the disk cache is read straight into it without a second full-size copy.
    SDL_RendererInfo info;
    readIntoTexture_ =
        renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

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

void SdlTextureCache::NextFrame() {
    askedBefore_ = std::move(askedNow_);
    askedNow_.clear();
}

SDL_Texture* SdlTextureCache::Get(std::string_view resource, int width, int height, bool* opaque) {
    if (width <= 0 || height <= 0 || resource.empty()) return nullptr;
    if (missing_.find(resource) != missing_.end()) return nullptr;
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    const std::pair<int, int> size{width, height};
    auto& now = askedNow_[std::string(resource)];
    if (std::find(now.begin(), now.end(), size) == now.end()) now.push_back(size);

    Key exact{std::string(resource), width, height};
    auto hit = entries_.find(exact);
    if (hit == entries_.end()) {
        // Asked for last frame at other sizes only: the picture is being scaled by an animation.
        const auto before = askedBefore_.find(resource);
        const bool changing = before != askedBefore_.end() &&
                              std::find(before->second.begin(), before->second.end(), size) == before->second.end();
        if (changing) {
            Key stepped{exact};
            std::get<1>(stepped) = StepSize(width);
            std::get<2>(stepped) = StepSize(height);
            hit = entries_.find(stepped);
            if (hit == entries_.end()) return Rasterise(stepped, opaque);
        } else {
            return Rasterise(exact, opaque);
        }
    }
    lru_.splice(lru_.begin(), lru_, hit->second.use);
    if (opaque != nullptr) *opaque = hit->second.opaque;
    return hit->second.texture;
}

SDL_Texture* SdlTextureCache::Rasterise(const Key& key, bool* opaque) {
    const std::string& name = std::get<0>(key);
    SDL_Surface* surface = nullptr;
    std::filesystem::path diskFile;
    const Source* source = FindSource(name);
    if (source == nullptr && missing_.find(name) != missing_.end()) return nullptr;
    const int askedW = std::get<1>(key), askedH = std::get<2>(key);
    if (source != nullptr && !diskCache_.empty() && !diskCacheBroken_ && askedW * askedH >= diskCacheMinPixels) {
        diskFile = DiskFile(*source, askedW, askedH);
        if (readIntoTexture_) {
            bool solid = false;
            if (SDL_Texture* texture = ReadDiskTexture(diskFile, askedW, askedH, &solid)) {
                ++readFromDisk_;
                return Keep(key, texture, static_cast<std::size_t>(askedW) * static_cast<std::size_t>(askedH) * 4,
                            solid, opaque);
            }
        } else {
            surface = ReadDisk(diskFile, askedW, askedH);
        }
        if (surface != nullptr) {
            ++readFromDisk_;
            diskFile.clear();  // nothing to write back
        }
    }
    if (surface != nullptr) {
        // Read back from the disk cache.
    } else if (const Source* svg = source) {
        int w = askedW, h = askedH;
        std::string_view text = svg->text;
        std::string stretched;
        if (svg->width > 0 && svg->height > 0 &&
            std::abs(static_cast<float>(w) * svg->height - static_cast<float>(h) * svg->width) >= svg->height) {
            // SDL_image keeps the picture's proportions within the size asked for. Drawn
            // stretched, the picture gets the drawn size and no aspect to keep, so that its
            // view box is scaled on each axis on its own; without a view box it is rasterised
            // large enough on both axes and scaled down along one.
            stretched = StretchedSvg(svg->text, w, h);
            if (!stretched.empty()) {
                text = stretched;
            } else {
                const float aspect = svg->width / svg->height;
                w = std::min(kMaxSide, std::max(w, static_cast<int>(std::ceil(static_cast<float>(h) * aspect))));
                h = std::min(kMaxSide, std::max(h, static_cast<int>(std::ceil(static_cast<float>(w) / aspect))));
            }
        }
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        if (rw != nullptr) {
            surface = IMG_LoadSizedSVG_RW(rw, w, h);
            SDL_RWclose(rw);
        }
    } else if (auto png = resources_.Resolve(name + ".png")) {
        if (RefuseLarge(name, *png)) return nullptr;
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
    // ARGB8888 is the format SDL's software blitters have fast paths for; SDL_image gives ABGR.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (surface == nullptr) {
            Log::Error("picture " + name + ": " + SDL_GetError());
            return nullptr;
        }
    }
    if (!diskFile.empty() && surface->w == askedW && surface->h == askedH) WriteDisk(diskFile, surface);
    bool solid = true;
    for (int y = 0; y < surface->h && solid; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                solid = false;
                break;
            }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const std::size_t bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        Log::Error("picture " + name + ": no texture: " + SDL_GetError());
        return nullptr;
    }
    return Keep(key, texture, bytes, solid, opaque);
}

SDL_Texture* SdlTextureCache::Keep(const Key& key, SDL_Texture* texture, std::size_t bytes, bool solid, bool* opaque) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++rasterised_;
    lru_.push_front(key);
    entries_.emplace(key, Entry{texture, bytes, solid, lru_.begin()});
    bytes_ += bytes;
    if (opaque != nullptr) *opaque = solid;
    Evict();
    return texture;
}

void SdlTextureCache::SetDiskCache(std::filesystem::path folder) {
    diskCache_ = std::move(folder);
    diskCacheBroken_ = false;
    if (diskCache_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(diskCache_, ec);
    if (ec) {
        diskCacheBroken_ = true;
        Log::Warning("picture cache " + diskCache_.string() + ": cannot be made (" + ec.message() +
                     "); pictures are rasterised every start");
    }
}

std::filesystem::path SdlTextureCache::DiskFile(const Source& source, int w, int h) const {
    // Another SDL_image may rasterise the same text differently: its version is in the name.
    const SDL_version* image = IMG_Linked_Version();
    char name[96];
    std::snprintf(name, sizeof name, "%016llx-%dx%d-img%d.%d.%d.argb", static_cast<unsigned long long>(source.hash), w,
                  h, image->major, image->minor, image->patch);
    return diskCache_ / name;
}

SDL_Surface* SdlTextureCache::ReadDisk(const std::filesystem::path& file, int w, int h) const {
    std::ifstream in = OpenCached(file, w, h);
    if (!in) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    for (int y = 0; y < h && in; ++y)
        in.read(static_cast<char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                static_cast<std::streamsize>(w) * 4);
    if (!in) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

SDL_Texture* SdlTextureCache::ReadDiskTexture(const std::filesystem::path& file, int w, int h, bool* solid) const {
    std::ifstream in = OpenCached(file, w, h);
    if (!in) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (texture == nullptr) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    bool allOpaque = true;
    for (int y = 0; y < h && in; ++y) {
        auto* row = static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
        in.read(row, static_cast<std::streamsize>(w) * 4);
        const auto* argb = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < w && allOpaque; ++x) allOpaque = (argb[x] >> 24) == 0xFF;
    }
    SDL_UnlockTexture(texture);
    if (!in) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    *solid = allOpaque;
    return texture;
}

void SdlTextureCache::WriteDisk(const std::filesystem::path& file, SDL_Surface* surface) {
    // Written beside and renamed into place, so a reader never sees half a file.
    const std::filesystem::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        const std::int32_t size[2] = {surface->w, surface->h};
        out.write(kDiskMagic, 4);
        out.write(reinterpret_cast<const char*>(size), sizeof size);
        for (int y = 0; y < surface->h && out; ++y)
            out.write(static_cast<const char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                      static_cast<std::streamsize>(surface->w) * 4);
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}

// The largest shipped picture is some 30 KB; one far beyond this would stall the first frame for
// as long as it takes to read and rasterise, so it is refused.
constexpr std::uintmax_t kMaxArtBytes = 4u << 20;

bool SdlTextureCache::RefuseLarge(const std::string& name, const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size <= kMaxArtBytes) return false;
    missing_.insert(name);
    Log::Error("picture " + name + ": " + file.string() + " is " + std::to_string(size) +
               " bytes, over the 4 MiB limit for art; it is not drawn");
    return true;
}

const SdlTextureCache::Source* SdlTextureCache::FindSource(const std::string& name) {
    if (auto it = sources_.find(name); it != sources_.end()) return &it->second;
    auto file = resources_.Resolve(name + ".svg");
    if (!file || RefuseLarge(name, *file)) return nullptr;
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Source source;
    source.text = text.str();
    source.hash = Fnv1a(source.text);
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
