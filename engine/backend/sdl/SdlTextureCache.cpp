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
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sstream>
#include <system_error>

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

// SDL_image's SVG rasteriser keeps nothing between calls, so the cache's thread may run it
// while the frame loop runs it too.
SDL_Surface* RasteriseSvg(std::string_view text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (rw == nullptr) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    // ARGB8888 is the format SDL's software blitters have fast paths for; SDL_image gives ABGR.
    if (surface != nullptr && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    return surface;
}

// Written beside and renamed into place, so a reader never sees half a file; `part` names the
// file beside, one per writer.
void WriteCached(const std::filesystem::path& file, const char* part, SDL_Surface* surface) {
    const std::filesystem::path beside = file.string() + part;
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        const std::int32_t size[2] = {surface->w, surface->h};
        out.write(kDiskMagic, 4);
        out.write(reinterpret_cast<const char*>(size), sizeof size);
        for (int y = 0; y < surface->h && out; ++y)
            out.write(static_cast<const char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                      static_cast<std::streamsize>(surface->w) * 4);
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(beside, ec);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(beside, file, ec);
    if (ec) std::filesystem::remove(beside, ec);
}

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

// The largest rectangle of fully opaque pixels around the picture's centre that is found by
// growing rows out from the middle one (ARGB8888 rows `pitch` bytes apart): the panel of a
// dialog with rounded corners, not the corners. Empty when the centre is see-through.
SDL_Rect SolidArea(const void* pixels, int pitch, int w, int h) {
    auto row = [&](int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) +
                                               static_cast<std::ptrdiff_t>(y) * pitch);
    };
    const int cx = w / 2, cy = h / 2;
    auto span = [&](int y, int& left, int& right) {
        const Uint32* r = row(y);
        if ((r[cx] >> 24) != 0xFF) return false;
        left = cx;
        while (left > 0 && (r[left - 1] >> 24) == 0xFF) --left;
        right = cx + 1;
        while (right < w && (r[right] >> 24) == 0xFF) ++right;
        return true;
    };
    SDL_Rect best{0, 0, 0, 0};
    int left = 0, right = 0;
    if (w <= 0 || h <= 0 || !span(cy, left, right)) return best;
    // Rows above and below the middle one, each narrowing the run to what all share.
    std::vector<std::pair<int, int>> up{{left, right}}, down{{left, right}};
    for (int y = cy - 1, l = left, r = right, a = 0, b = 0; y >= 0 && span(y, a, b); --y)
        up.emplace_back(l = std::max(l, a), r = std::min(r, b));
    for (int y = cy + 1, l = left, r = right, a = 0, b = 0; y < h && span(y, a, b); ++y)
        down.emplace_back(l = std::max(l, a), r = std::min(r, b));
    // Any split of the rows above and below; a few steps each is plenty.
    const int stepUp = std::max<int>(1, static_cast<int>(up.size()) / 16),
              stepDown = std::max<int>(1, static_cast<int>(down.size()) / 16);
    for (int i = static_cast<int>(up.size()) - 1; i >= 0; i -= stepUp)
        for (int j = static_cast<int>(down.size()) - 1; j >= 0; j -= stepDown) {
            const int l = std::max(up[i].first, down[j].first), r = std::min(up[i].second, down[j].second);
            const SDL_Rect c{l, cy - i, r - l, i + j + 1};
            if (c.w > 0 && static_cast<long long>(c.w) * c.h > static_cast<long long>(best.w) * best.h) best = c;
        }
    return best;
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
    StopWorker();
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

int SdlTextureCache::GrowSize(int pixels) { return StepSize(pixels + pixels / 4); }

void SdlTextureCache::NextFrame() {
    ++frame_;
    TakePrepared();
    // Only sizes asked for in the frame just drawn go on counting.
    for (auto it = asked_.begin(); it != asked_.end();) {
        std::erase_if(it->second, [&](const Asked& a) { return a.last < frame_ - 1; });
        it = it->second.empty() ? asked_.erase(it) : std::next(it);
    }
    LetGoOfIdle();
}

long long SdlTextureCache::Streak(const std::string& resource, int width, int height) {
    auto it = asked_.find(resource);
    if (it == asked_.end()) it = asked_.emplace(resource, std::vector<Asked>{}).first;
    for (Asked& a : it->second)
        if (a.width == width && a.height == height) {
            a.last = frame_;
            return frame_ - a.since + 1;
        }
    // A picture that was not drawn at all in the frame before comes on screen: at rest, as far
    // as anyone can tell.
    const bool shownBefore =
        std::any_of(it->second.begin(), it->second.end(), [&](const Asked& a) { return a.first < frame_; });
    it->second.push_back({width, height, frame_, shownBefore ? frame_ : frame_ - stillFrames, frame_});
    return shownBefore ? 1 : stillFrames + 1;
}

std::map<SdlTextureCache::Key, SdlTextureCache::Entry>::iterator SdlTextureCache::Nearest(const std::string& resource,
                                                                                          int width, int height) {
    // The smallest made at least this size (scaled down it stays sharp), else the largest that
    // is not much smaller (scaled up by a few percent, as a breathing block is).
    auto best = entries_.end(), near = entries_.end();
    const auto area = [](const Key& k) { return static_cast<long long>(std::get<1>(k)) * std::get<2>(k); };
    for (auto it = entries_.lower_bound(Key{resource, 0, 0});
         it != entries_.end() && std::get<0>(it->first) == resource; ++it) {
        const int w = std::get<1>(it->first), h = std::get<2>(it->first);
        if (w >= width && h >= height) {
            if (best == entries_.end() || area(it->first) < area(best->first)) best = it;
        } else if (w * 5 >= width * 4 && h * 5 >= height * 4) {
            if (near == entries_.end() || area(it->first) > area(near->first)) near = it;
        }
    }
    return best != entries_.end() ? best : near;
}

SDL_Texture* SdlTextureCache::Use(std::map<Key, Entry>::iterator hit, bool* opaque, SDL_Rect* solid) {
    lru_.splice(lru_.begin(), lru_, hit->second.use);
    hit->second.lastUse = frame_;
    if (opaque != nullptr) *opaque = hit->second.opaque;
    if (solid != nullptr) *solid = hit->second.solid;
    return hit->second.texture;
}

SDL_Texture* SdlTextureCache::Get(std::string_view resource, int width, int height, bool* opaque, SDL_Rect* solid) {
    if (width <= 0 || height <= 0 || resource.empty()) return nullptr;
    if (missing_.find(resource) != missing_.end()) return nullptr;
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    Key exact{std::string(resource), width, height};
    const long long streak = Streak(std::get<0>(exact), width, height);
    if (auto hit = entries_.find(exact); hit != entries_.end()) return Use(hit, opaque, solid);
    if (streak > stillFrames) {
        // A large picture a pixel or so off one already made (a map piece that a scroll rounds
        // a pixel taller) is made on the cache's thread; the one made is scaled meanwhile.
        if (auto near = Nearest(std::get<0>(exact), width, height); near != entries_.end() && MadeAhead(exact))
            return Use(near, opaque, solid);
        return Rasterise(exact, opaque, solid);
    }
    // Being scaled by an animation: what is made serves, scaled.
    if (auto hit = Nearest(std::get<0>(exact), width, height); hit != entries_.end()) return Use(hit, opaque, solid);
    if (SDL_Texture* ahead = TowardsAhead(exact, opaque, solid)) return ahead;
    Key grown{std::get<0>(exact), std::min(kMaxSide, GrowSize(width)), std::min(kMaxSide, GrowSize(height))};
    if (auto hit = entries_.find(grown); hit != entries_.end()) return Use(hit, opaque, solid);
    return Rasterise(grown, opaque, solid);
}

SDL_Texture* SdlTextureCache::Rasterise(const Key& key, bool* opaque, SDL_Rect* solid) {
    {
        // Wanted now: made here, and no longer ahead (one in the thread's hands is let go when
        // it comes back).
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
            if (it->key == key) {
                if (it->made != nullptr) SDL_FreeSurface(it->made);
                jobs_.erase(it);
                break;
            }
    }
    const std::string& name = std::get<0>(key);
    SDL_Surface* surface = nullptr;
    std::filesystem::path diskFile;
    const Source* source = FindSource(name);
    if (source == nullptr && missing_.find(name) != missing_.end()) return nullptr;
    const int askedW = std::get<1>(key), askedH = std::get<2>(key);
    if (source != nullptr && !diskCache_.empty() && !diskCacheBroken_ && askedW * askedH >= diskCacheMinPixels) {
        diskFile = DiskFile(*source, askedW, askedH);
        if (readIntoTexture_) {
            SDL_Rect area{0, 0, 0, 0};
            if (SDL_Texture* texture = ReadDiskTexture(diskFile, askedW, askedH, &area)) {
                ++readFromDisk_;
                return Keep(key, texture, static_cast<std::size_t>(askedW) * static_cast<std::size_t>(askedH) * 4, area,
                            opaque, solid);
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
        // SDL_image keeps the picture's proportions within the size asked for, which can come
        // out a pixel short (540 x 1920 for 540 x 1921), and a texture a pixel off is scaled
        // every frame it is drawn. Given exactly the size asked and no aspect to keep, the view
        // box is scaled on each axis on its own; without a view box the picture is rasterised
        // large enough on both axes and scaled down along one.
        std::string stretched = StretchedSvg(svg->text, w, h);
        if (!stretched.empty()) {
            text = stretched;
        } else if (svg->width > 0 && svg->height > 0 &&
                   std::abs(static_cast<float>(w) * svg->height - static_cast<float>(h) * svg->width) >= svg->height) {
            const float aspect = svg->width / svg->height;
            w = std::min(kMaxSide, std::max(w, static_cast<int>(std::ceil(static_cast<float>(h) * aspect))));
            h = std::min(kMaxSide, std::max(h, static_cast<int>(std::ceil(static_cast<float>(w) / aspect))));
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
    const SDL_Rect area = SolidArea(surface->pixels, surface->pitch, surface->w, surface->h);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const std::size_t bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        Log::Error("picture " + name + ": no texture: " + SDL_GetError());
        return nullptr;
    }
    return Keep(key, texture, bytes, area, opaque, solid);
}

SDL_Texture* SdlTextureCache::Keep(const Key& key, SDL_Texture* texture, std::size_t bytes, SDL_Rect area, bool* opaque,
                                   SDL_Rect* solid) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++rasterised_;
    lru_.push_front(key);
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const bool whole = area.x == 0 && area.y == 0 && area.w == w && area.h == h;
    entries_.emplace(key, Entry{texture, bytes, whole, area, frame_, lru_.begin()});
    bytes_ += bytes;
    if (opaque != nullptr) *opaque = whole;
    if (solid != nullptr) *solid = area;
    Evict();
    return texture;
}

void SdlTextureCache::Prepare(std::string_view resource, int width, int height) {
    if (width <= 0 || height <= 0 || resource.empty() || missing_.find(resource) != missing_.end()) return;
    Key key{std::string(resource), std::min(width, kMaxSide), std::min(height, kMaxSide)};
    auto& sizes = ahead_[std::get<0>(key)];
    if (std::find(sizes.begin(), sizes.end(), std::pair{std::get<1>(key), std::get<2>(key)}) == sizes.end())
        sizes.emplace_back(std::get<1>(key), std::get<2>(key));
    if (entries_.find(key) != entries_.end()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; })) return;
    }
    const Source* source = FindSource(std::get<0>(key));
    if (source == nullptr) return;  // PNGs are read, not rasterised: nothing to gain
    const int w = std::get<1>(key), h = std::get<2>(key);
    Job job{key, StretchedSvg(source->text, w, h), {}, nullptr, false};
    // Without a view box to stretch it would come out at its own proportions: made when drawn.
    if (job.svg.empty()) return;
    if (w * h >= diskCacheMinPixels) {
        // A large one only where the disk cache takes it: held in memory until drawn it would
        // cost what the cache lets go of packs to save.
        if (diskCache_.empty() || diskCacheBroken_) return;
        job.diskFile = DiskFile(*source, w, h);
        if (onDisk_.count(job.diskFile) != 0) return;
        if (OpenCached(job.diskFile, w, h)) {
            onDisk_.insert(job.diskFile);
            return;
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!worker_.joinable() && !stop_) {
        try {
            worker_ = std::thread([this] { Work(); });
        } catch (const std::system_error& e) {
            // Nothing is lost: pictures are made when drawn, as without asking.
            stop_ = true;
            Log::Warning(std::string("pictures: no thread to make them ahead: ") + e.what());
        }
    }
    if (stop_) return;
    jobs_.push_back(std::move(job));
    lock.unlock();
    wake_.notify_one();
}

SDL_Texture* SdlTextureCache::TowardsAhead(const Key& asked, bool* opaque, SDL_Rect* solid) {
    const std::string& name = std::get<0>(asked);
    auto sizes = ahead_.find(name);
    if (sizes == ahead_.end()) return nullptr;
    // The smallest asked for ahead that is at least this size.
    const std::pair<int, int>* best = nullptr;
    for (const auto& size : sizes->second)
        if (size.first >= std::get<1>(asked) && size.second >= std::get<2>(asked) &&
            (best == nullptr || size.first * size.second < best->first * best->second))
            best = &size;
    if (best == nullptr) return nullptr;
    const Key key{name, best->first, best->second};
    if (auto hit = entries_.find(key); hit != entries_.end()) return Use(hit, opaque, solid);
    bool making = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        making = std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; });
    }
    if (making) {
        // A frame or two of a smaller one scaled up, in motion, rather than a new one each frame.
        auto largest = entries_.end();
        for (auto it = entries_.lower_bound(Key{name, 0, 0}); it != entries_.end() && std::get<0>(it->first) == name;
             ++it)
            if (largest == entries_.end() || std::get<1>(it->first) * std::get<2>(it->first) >
                                                 std::get<1>(largest->first) * std::get<2>(largest->first))
                largest = it;
        return largest != entries_.end() ? Use(largest, opaque, solid) : nullptr;
    }
    const Source* source = FindSource(name);
    if (source == nullptr || diskCache_.empty() || diskCacheBroken_ || best->first * best->second < diskCacheMinPixels)
        return nullptr;
    if (onDisk_.count(DiskFile(*source, best->first, best->second)) == 0) return nullptr;
    return Rasterise(key, opaque, solid);  // read back from the file
}

bool SdlTextureCache::MadeAhead(const Key& key) {
    const int w = std::get<1>(key), h = std::get<2>(key);
    if (diskCache_.empty() || diskCacheBroken_ || w * h < diskCacheMinPixels) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; })) return true;
    }
    const Source* source = FindSource(std::get<0>(key));
    if (source == nullptr) return false;
    // On disk already: reading it back is quick, and is done now.
    const std::filesystem::path file = DiskFile(*source, w, h);
    if (onDisk_.count(file) != 0 || OpenCached(file, w, h)) return false;
    Prepare(std::get<0>(key), w, h);
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key; });
}

void SdlTextureCache::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        busy_ = false;
        auto next = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.done; });
        if (next == jobs_.end()) {
            idle_.notify_all();
            if (stop_) return;
            wake_.wait(lock);
            continue;
        }
        if (stop_) return;
        busy_ = true;
        const Key key = next->key;
        const std::string svg = next->svg;
        const std::filesystem::path diskFile = next->diskFile;
        lock.unlock();
        SDL_Surface* surface = RasteriseSvg(svg, std::get<1>(key), std::get<2>(key));
        if (surface != nullptr && !diskFile.empty()) {
            WriteCached(diskFile, ".ahead", surface);
            SDL_FreeSurface(surface);
            surface = nullptr;
#ifdef __GLIBC__
            // The thread's own arena keeps the pages of the picture it made otherwise.
            malloc_trim(0);
#endif
        }
        lock.lock();
        // The job may have gone meanwhile (drawn before it was ready, which made it then).
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.key == key && !j.done; });
        if (it == jobs_.end()) {
            if (surface != nullptr) SDL_FreeSurface(surface);
            continue;
        }
        it->made = surface;
        it->done = true;
    }
}

void SdlTextureCache::TakePrepared() {
    std::vector<Job> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end() && static_cast<int>(done.size()) < kTakenPerFrame;)
            if (it->done) {
                done.push_back(std::move(*it));
                it = jobs_.erase(it);
            } else {
                ++it;
            }
    }
    for (Job& j : done) {
        ++prepared_;
        if (!j.diskFile.empty()) {
            onDisk_.insert(j.diskFile);
            continue;
        }
        if (j.made == nullptr) continue;  // could not be made: drawing it will say why
        if (entries_.find(j.key) == entries_.end())
            if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, j.made)) {
                const SDL_Rect area = SolidArea(j.made->pixels, j.made->pitch, j.made->w, j.made->h);
                Keep(j.key, texture, static_cast<std::size_t>(j.made->w) * static_cast<std::size_t>(j.made->h) * 4,
                     area, nullptr, nullptr);
            }
        SDL_FreeSurface(j.made);
    }
}

std::size_t SdlTextureCache::preparing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void SdlTextureCache::WaitForPrepared() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] {
        return stop_ || (!busy_ && std::all_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.done; }));
    });
}

void SdlTextureCache::StopWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    for (Job& j : jobs_)
        if (j.made != nullptr) SDL_FreeSurface(j.made);
    jobs_.clear();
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

SDL_Texture* SdlTextureCache::ReadDiskTexture(const std::filesystem::path& file, int w, int h, SDL_Rect* solid) const {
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
    for (int y = 0; y < h && in; ++y)
        in.read(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                static_cast<std::streamsize>(w) * 4);
    if (in) *solid = SolidArea(pixels, pitch, w, h);
    SDL_UnlockTexture(texture);
    if (!in) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    return texture;
}

void SdlTextureCache::WriteDisk(const std::filesystem::path& file, SDL_Surface* surface) {
    WriteCached(file, ".part", surface);
    onDisk_.insert(file);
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

void SdlTextureCache::LetGoOfIdle() {
    std::size_t freed = 0;
    while (!lru_.empty()) {
        auto it = entries_.find(lru_.back());
        if (it->second.lastUse >= frame_ - idleFrames) break;
        bytes_ -= it->second.bytes;
        freed += it->second.bytes;
        SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
        lru_.pop_back();
    }
#ifdef __GLIBC__
    // The allocator keeps freed pictures' pages for later; a screen left behind is not coming
    // back soon, so they go back to the system.
    if (freed >= (1u << 20)) malloc_trim(0);
#endif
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
