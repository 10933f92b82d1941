#include "engine/backend/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace Engine {

namespace {

// fc-match's file for a family, or empty. popen with a fixed command line: nothing from outside
// reaches the shell.
std::string FcMatchFile() {
    FILE* pipe = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r");
    if (pipe == nullptr) return {};
    std::string out;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) out += buffer.data();
    pclose(pipe);
    return out;
}

}  // namespace

std::optional<std::filesystem::path> SdlText::FindDefaultFont() {
    std::error_code ec;
    // The Debian path first: asking fontconfig costs a process start, a tenth of the game's.
    if (std::filesystem::is_regular_file(kStandardFontPath, ec)) return std::filesystem::path(kStandardFontPath);
    const std::string matched = FcMatchFile();
    // fc-match falls back to any font it has; only a DejaVu Sans answer is ours.
    if (!matched.empty() && matched.find("DejaVuSans.ttf") != std::string::npos &&
        std::filesystem::is_regular_file(matched, ec))
        return std::filesystem::path(matched);
    return std::nullopt;
}

SdlText::SdlText(SDL_Renderer* renderer, const std::filesystem::path& fontFile, std::size_t maxLines)
    : renderer_(renderer), maxLines_(std::max<std::size_t>(1, maxLines)), fontFile_(fontFile) {
    // Layout needs the measuring font from the start; the drawing one waits for the first line
    // shown, which a start behind the loading panel does not draw.
    measureFont_ = TTF_OpenFont(fontFile.string().c_str(), kMeasureSize);
    if (!ok()) error_ = "font " + fontFile.string() + " cannot be opened: " + TTF_GetError();
}

SdlText::~SdlText() {
    for (auto& [key, e] : lines_) SDL_DestroyTexture(e.texture);
    if (measureFont_ != nullptr) TTF_CloseFont(measureFont_);
    if (drawFont_ != nullptr) TTF_CloseFont(drawFont_);
}

SDL_Texture* SdlText::Line(std::string_view utf8, int pixelSize, int& width, int& height) {
    width = height = 0;
    if (!ok() || utf8.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, 512);
    Key key{std::string(utf8), pixelSize};
    if (auto it = lines_.find(key); it != lines_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second.use);
        it->second.lastUse = frame_;
        width = it->second.width;
        height = it->second.height;
        return it->second.texture;
    }
    if (drawFont_ == nullptr) {
        drawFont_ = TTF_OpenFont(fontFile_.string().c_str(), pixelSize);
        if (drawFont_ == nullptr) return nullptr;
        drawSize_ = pixelSize;
    }
    if (drawSize_ != pixelSize) {
        TTF_SetFontSize(drawFont_, pixelSize);
        drawSize_ = pixelSize;
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(drawFont_, key.first.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    width = surface->w;
    height = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    lru_.push_front(key);
    lines_.emplace(std::move(key), Entry{texture, width, height, frame_, lru_.begin()});
    while (lines_.size() > maxLines_) {
        auto it = lines_.find(lru_.back());
        SDL_DestroyTexture(it->second.texture);
        lines_.erase(it);
        lru_.pop_back();
    }
    return texture;
}

void SdlText::NextFrame() {
    ++frame_;
    while (!lru_.empty()) {
        auto it = lines_.find(lru_.back());
        if (it->second.lastUse >= frame_ - idleFrames) break;
        SDL_DestroyTexture(it->second.texture);
        lines_.erase(it);
        lru_.pop_back();
    }
}

float SdlText::Width(std::string_view utf8, float fontSize) const {
    if (measureFont_ == nullptr || utf8.empty()) return 0;
    std::string text(utf8);
    auto known = widths_.find(text);
    if (known == widths_.end()) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(measureFont_, text.c_str(), &w, &h) != 0) return 0;
        // A plain bound: forgetting them all now and then costs a few measurements again.
        if (widths_.size() >= kMaxWidths) widths_.clear();
        known = widths_.emplace(std::move(text), w).first;
    }
    return static_cast<float>(known->second) * fontSize / kMeasureSize;
}

float SdlText::LineHeight(float fontSize) const {
    if (measureFont_ == nullptr) return fontSize * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(measureFont_)) * fontSize / kMeasureSize;
}

}  // namespace Engine
