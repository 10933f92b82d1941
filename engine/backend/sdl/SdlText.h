// Text for the window: DejaVu Sans through SDL_ttf, lines rendered once per text and pixel size
// and kept (least recently drawn go first), and the UI's measurer with the font's real metrics.
#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/ui/TextMeasurer.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace Engine {

class SdlText : public TextMeasurer {
public:
    // The system's DejaVu Sans: the Debian fonts-dejavu-core path, else fontconfig's answer for
    // "DejaVu Sans" when fc-match is there and names a DejaVu file. None when neither has it.
    static std::optional<std::filesystem::path> FindDefaultFont();
    static constexpr const char* kStandardFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Opens the font (TTF_Init must have run); ok() is false and error() says why when it cannot.
    SdlText(SDL_Renderer* renderer, const std::filesystem::path& fontFile, std::size_t maxLines = 512);
    ~SdlText() override;
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    bool ok() const { return measureFont_ != nullptr; }
    const std::string& error() const { return error_; }

    // One line of UTF-8 text in white at a pixel size (tint it with the colour modulation);
    // none for empty text or a text that cannot be rendered. width and height are the texture's.
    SDL_Texture* Line(std::string_view utf8, int pixelSize, int& width, int& height);

    // Measured at one reference size and scaled: the UI lays out in canvas units.
    float Width(std::string_view utf8, float fontSize) const override;
    float LineHeight(float fontSize) const override;

    std::size_t cachedLines() const { return lines_.size(); }
    // Call once per frame: lines not drawn for idleFrames frames (a screen left behind) are let go.
    void NextFrame();
    static constexpr int idleFrames = 1200;

private:
    using Key = std::pair<std::string, int>;
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long long lastUse = 0;  // frame
        std::list<Key>::iterator use;
    };

    static constexpr int kMeasureSize = 64;
    SDL_Renderer* renderer_;
    std::size_t maxLines_;
    std::string error_;
    std::filesystem::path fontFile_;
    TTF_Font* measureFont_ = nullptr;
    TTF_Font* drawFont_ = nullptr;  // opened with the first line drawn
    int drawSize_ = 0;
    std::map<Key, Entry> lines_;
    long long frame_ = 0;
    std::list<Key> lru_;
    // Widths at the reference size: the UI lays its labels out every frame, and shaping a text
    // costs far more than looking it up.
    static constexpr std::size_t kMaxWidths = 4096;
    mutable std::unordered_map<std::string, int> widths_;
};

}  // namespace Engine
