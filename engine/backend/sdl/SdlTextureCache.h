// Pictures for the window: SVG sources rasterised by SDL_image at the pixel size they are drawn,
// kept per size so that an animation that scales a picture settles on a few rasterisations, and
// bounded by the bytes they hold (least recently drawn go first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Engine {

class Resources;

class SdlTextureCache {
public:
    SdlTextureCache(SDL_Renderer* renderer, const Resources& resources, std::size_t maxBytes = 96u << 20);
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // The picture rasterised for a drawn size in pixels; none when the resource is missing or
    // cannot be read, which is logged once per resource. A picture drawn at the same size as in
    // the frame before (or for the first time) is rasterised at exactly that size, so that it is
    // copied pixel for pixel; while its size changes from frame to frame it is rasterised at the
    // cache's size steps and scaled. `opaque` tells whether every pixel is fully opaque.
    SDL_Texture* Get(std::string_view resource, int width, int height, bool* opaque = nullptr);
    // Call once per frame before drawing: sizes asked for are compared with the frame before.
    void NextFrame();

    // Keeps large rasterisations (full-screen backgrounds take some 30 ms) as files in this
    // folder, named by the picture's text and size, so that the next start reads them instead.
    // A file that is missing, short or of another size is rasterised again. Empty: none kept.
    void SetDiskCache(std::filesystem::path folder);
    static constexpr int diskCacheMinPixels = 256 * 256;
    long long readFromDisk() const { return readFromDisk_; }

    // The size a changing picture is rasterised at: at most about 6% above the drawn size, so
    // that a scale animation reuses a handful of pictures instead of rasterising every frame.
    static int StepSize(int pixels);

    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return entries_.size(); }
    // Rasterisations done so far (for tests and benchmarks).
    long long rasterised() const { return rasterised_; }

private:
    using Key = std::tuple<std::string, int, int>;
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
        bool opaque = false;
        std::list<Key>::iterator use;
    };
    // An SVG source read once: its text and its natural size (0 when it does not say).
    struct Source {
        std::string text;
        std::uint64_t hash = 0;  // of the text, for the disk cache's file names
        float width = 0;
        float height = 0;
    };
    const Source* FindSource(const std::string& name);
    // True (and one error line) when an art file is too large to be read.
    bool RefuseLarge(const std::string& name, const std::filesystem::path& file);
    SDL_Texture* Rasterise(const Key& key, bool* opaque);
    std::filesystem::path DiskFile(const Source& source, int w, int h) const;
    SDL_Surface* ReadDisk(const std::filesystem::path& file, int w, int h) const;
    SDL_Texture* ReadDiskTexture(const std::filesystem::path& file, int w, int h, bool* solid) const;
    SDL_Texture* Keep(const Key& key, SDL_Texture* texture, std::size_t bytes, bool solid, bool* opaque);
    void WriteDisk(const std::filesystem::path& file, SDL_Surface* surface);
    void Evict();

    SDL_Renderer* renderer_;
    const Resources& resources_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    long long rasterised_ = 0;
    long long readFromDisk_ = 0;
    std::filesystem::path diskCache_;
    bool diskCacheBroken_ = false;
    bool readIntoTexture_ = false;
    std::map<Key, Entry> entries_;
    std::list<Key> lru_;  // most recent first
    std::set<std::string, std::less<>> missing_;
    std::map<std::string, Source, std::less<>> sources_;
    // Sizes each picture was asked for in this frame and the one before.
    std::map<std::string, std::vector<std::pair<int, int>>, std::less<>> askedNow_, askedBefore_;
};

}  // namespace Engine
