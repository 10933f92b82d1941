// Pictures for the window: SVG sources rasterised by SDL_image at the pixel size they are drawn,
// kept per size so that an animation that scales a picture settles on a few rasterisations, and
// bounded by the bytes they hold (least recently drawn go first).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <SDL_rect.h>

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
    // cannot be read, which is logged once per resource. A picture drawn for the first time, or
    // at one size for `stillFrames` frames in a row, is rasterised at exactly that size, so that
    // it is copied pixel for pixel. While an animation scales it, a picture already made is
    // scaled instead: one at least the size asked, else one not much smaller; only when there is
    // none is one made, a step larger than asked so that a growing picture keeps using it.
    // `opaque` tells whether every pixel is fully opaque, `solid` a rectangle of the texture's
    // pixels that all are (empty when none is known), which hides whatever lies under it.
    SDL_Texture* Get(std::string_view resource, int width, int height, bool* opaque = nullptr,
                     SDL_Rect* solid = nullptr);
    // Call once per frame before drawing: sizes are counted in frames, pictures not drawn for
    // `idleFrames` frames are let go, and pictures made ahead (Prepare) are taken in.
    void NextFrame();

    // Asks for a picture to be made before it is drawn. A thread of the cache's own rasterises
    // it (the SVG rasteriser keeps no state between calls), so no frame waits for it; the frame
    // loop only takes the finished ones in, at most kTakenPerFrame a frame. A large one goes to
    // the disk cache only, so that asking costs no memory and drawing it later reads it back in
    // a few milliseconds (without a disk cache it is not made ahead); a small one is kept as if
    // drawn (and let go as any picture not drawn is). A picture already made, on disk or asked for is
    // not asked again; one drawn before it is ready is made then, as without asking.
    void Prepare(std::string_view resource, int width, int height);
    static constexpr int kTakenPerFrame = 4;
    // Pictures asked for and not yet taken in.
    std::size_t preparing() const;
    // Blocks until the thread has made everything asked for so far (for tests and benchmarks;
    // NextFrame still takes them in).
    void WaitForPrepared();
    long long prepared() const { return prepared_; }

    static constexpr int stillFrames = 6;
    // 15 s at 40 frames a second: a screen left that long is gone (a pack the player has
    // left), and its large pictures come back from the disk cache if it returns.
    static constexpr int idleFrames = 600;

    // Keeps large rasterisations (full-screen backgrounds take some 30 ms) as files in this
    // folder, named by the picture's text and size, so that the next start reads them instead.
    // A file that is missing, short or of another size is rasterised again. Empty: none kept.
    void SetDiskCache(std::filesystem::path folder);
    static constexpr int diskCacheMinPixels = 256 * 256;
    long long readFromDisk() const { return readFromDisk_; }

    // The size a changing picture is rasterised at: at most about 6% above the drawn size, so
    // that a scale animation reuses a handful of pictures instead of rasterising every frame.
    static int StepSize(int pixels);
    // The size a growing picture is made at when nothing made fits: a quarter larger than asked.
    static int GrowSize(int pixels);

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
        SDL_Rect solid{0, 0, 0, 0};
        long long lastUse = 0;  // frame
        std::list<Key>::iterator use;
    };
    // One size a picture was asked for, and the frames in a row it was (`since` is set back
    // for a picture that came on screen at that size, which counts as at rest).
    struct Asked {
        int width = 0, height = 0;
        long long first = 0, since = 0, last = 0;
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
    SDL_Texture* Rasterise(const Key& key, bool* opaque, SDL_Rect* solid);
    std::filesystem::path DiskFile(const Source& source, int w, int h) const;
    SDL_Surface* ReadDisk(const std::filesystem::path& file, int w, int h) const;
    SDL_Texture* ReadDiskTexture(const std::filesystem::path& file, int w, int h, SDL_Rect* solid) const;
    SDL_Texture* Keep(const Key& key, SDL_Texture* texture, std::size_t bytes, SDL_Rect area, bool* opaque,
                      SDL_Rect* solid);
    void WriteDisk(const std::filesystem::path& file, SDL_Surface* surface);
    void Evict();
    // Frames in a row this size of the picture has been asked for, this one included.
    long long Streak(const std::string& resource, int width, int height);
    // A made picture to scale to this size, or entries_.end().
    std::map<std::tuple<std::string, int, int>, Entry>::iterator Nearest(const std::string& resource, int width,
                                                                         int height);
    SDL_Texture* Use(std::map<std::tuple<std::string, int, int>, Entry>::iterator hit, bool* opaque, SDL_Rect* solid);
    void LetGoOfIdle();
    // A picture asked for ahead: what the thread needs to make it without the cache.
    struct Job {
        Key key;
        std::string svg;  // the text as rasterised, sized and stretched
        std::filesystem::path diskFile;  // empty: kept in memory instead
        SDL_Surface* made = nullptr;  // the result, when kept in memory
        bool done = false;
    };
    void Work();
    // Whether a large picture is being made on the thread, asked for now when it is neither
    // there nor on disk; false when it is to be made (or read back) here.
    bool MadeAhead(const Key& key);
    void TakePrepared();
    // While an animation grows a picture towards a size asked for ahead (a dialog popping up to
    // where it comes to rest): that one, read back from the disk cache when it is there, else,
    // while the thread makes it, the largest made; none when it is to be made here.
    SDL_Texture* TowardsAhead(const Key& asked, bool* opaque, SDL_Rect* solid);
    // Stops the thread, waiting for the picture in hand.
    void StopWorker();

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
    long long frame_ = 0;
    std::map<std::string, std::vector<Asked>, std::less<>> asked_;

    std::set<std::filesystem::path> onDisk_;  // disk cache files known to be there
    // The sizes each picture was asked for ahead.
    std::map<std::string, std::vector<std::pair<int, int>>, std::less<>> ahead_;
    long long prepared_ = 0;
    // Shared with the thread, under mutex_: jobs in the order asked, the done ones at the front
    // until taken in.
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;  // the thread holds a job
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace Engine
