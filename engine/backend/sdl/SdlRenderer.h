// The window's renderer: the frame's draw list (canvases behind the world, the world's sprites
// through the camera, canvases in front) drawn with an SDL_Renderer into the game's area of the
// render target, pictures from the SVG cache and text from SDL_ttf.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/backend/sdl/SdlTextureCache.h"
#include "engine/render/DrawItem.h"
#include "engine/render/Renderer.h"

namespace Engine {

class Resources;
class SdlText;

class SdlRenderer : public Renderer {
public:
    // Neither is owned; text may be none (labels are then not drawn).
    SdlRenderer(SDL_Renderer* renderer, const Resources& resources, SdlText* text);

    // Where the game's screen lies in the render target, in its pixels; the rest stays black.
    // An empty rectangle means the whole target.
    void SetViewport(SDL_Rect viewport) { viewport_ = viewport; }
    SDL_Rect viewport() const { return viewport_; }

    void Render(World& world) override;

    // What the last frame drew, in order (for tests).
    const std::vector<DrawItem>& lastFrame() const { return lastFrame_; }
    SdlTextureCache& textures() { return textures_; }

    // The frame as drawn: canvases behind, sprites, canvases in front. The UI is taken from the
    // canvases unless a draw-list collector has already added it.
    static std::vector<DrawItem> FrameItems(World& world);

    // The whole render target to a PNG file (call after drawing, before presenting); false with
    // the reason in `error` when it cannot be read or written.
    static bool SaveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error);

private:
    SDL_FRect ToTarget(const Rect& screenRect) const;
    // Whether the item is an opaque picture filling the viewport.
    bool CoversWithOpaquePicture(const DrawItem& item, const SDL_Rect& viewport);
    // The last item that covers the whole viewport; items.size() when none does.
    std::size_t FirstShown(const std::vector<DrawItem>& items, const SDL_Rect& viewport);
    // The bars of a window wider or taller than the game's area: the scene's backdrop goes on
    // into them, mirrored at each edge so it continues without a seam, instead of black.
    void DrawBackdropInBars(const std::vector<DrawItem>& items, std::size_t cover, const SDL_Rect& viewport, int outW,
                            int outH);
    void DrawPicture(const DrawItem& item);
    void DrawText(const DrawItem& item);

    SDL_Renderer* renderer_;
    SdlText* text_;
    SdlTextureCache textures_;
    SDL_Rect viewport_{0, 0, 0, 0};
    // The frame's mapping from screen pixels (lower-left origin) to viewport pixels.
    float screenHeight_ = 0;
    float scaleX_ = 1;
    float scaleY_ = 1;
    std::vector<DrawItem> lastFrame_;
};

}  // namespace Engine
