// The window's renderer: the frame's draw list (canvases behind the world, the world's sprites
// through the camera, canvases in front) drawn with an SDL_Renderer into the game's area of the
// render target, pictures from the SVG cache and text from SDL_ttf. The game's area keeps its
// pixels from frame to frame (the software renderer's window surface keeps them; elsewhere a
// texture of its own does): a frame that draws what the last one drew changes nothing and need
// not be presented, and one where a few things moved redraws only where they were and are.
#pragma once

#include <filesystem>
#include <string>
#include <optional>
#include <vector>

#include <SDL.h>

#include "engine/backend/sdl/SdlTextureCache.h"
#include "engine/render/DrawItem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawItem.h"

namespace Engine {

class Resources;
class SdlText;

class SdlRenderer : public Renderer {
public:
    // Neither is owned; text may be none (labels are then not drawn).
    SdlRenderer(SDL_Renderer* renderer, const Resources& resources, SdlText* text);

    // Where the game's screen lies in the render target, in its pixels; the rest stays black.
    // An empty rectangle means the whole target.
    void SetViewport(SDL_Rect viewport) {
        if (viewport.x != viewport_.x || viewport.y != viewport_.y || viewport.w != viewport_.w ||
            viewport.h != viewport_.h)
            invalid_ = true;
        viewport_ = viewport;
    }
    SDL_Rect viewport() const { return viewport_; }

    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void Render(World& world) override;
    // Makes the picture ahead at the size Render would draw it over that rectangle.
    void Prepare(const std::string& sprite, const Rect& screenRect) override;
    // The next frame is drawn whole and copied to the render target whole: for when its pixels
    // were lost (an exposed or resized window, a lost device) or are about to be read.
    void Invalidate() { invalid_ = true; }
    // Whether the last Render changed the render target; a frame that did not need not be
    // presented.
    bool drewFrame() const { return drew_; }
    // Keep the frame in a texture of its own and copy it whole to the target every frame that
    // drew: what any renderer whose target loses its pixels on presenting does; the software
    // renderer draws straight on its target unless told so.
    void KeepFrameInTexture(bool keep) {
        targetKeepsPixels_ = !keep;
        invalid_ = true;
    }
    // Where the last frame that drew redrew, in the game area's pixels (top-left origin).
    const std::vector<SDL_Rect>& damage() const { return damage_; }
    // Where the last frame that drew changed the render target, in its pixels, when it drew
    // straight on a target that keeps its pixels and changed only parts of it; empty when it
    // changed the whole target. A window surface need only be updated there.
    const std::vector<SDL_Rect>& changedOnTarget() const { return changedOnTarget_; }

    // What the last frame drew, in order (for tests).
    const std::vector<DrawItem>& lastFrame() const { return items_; }
    SdlTextureCache& textures() { return textures_; }

    // The frame as drawn: canvases behind, sprites, canvases in front. The UI is taken from the
    // canvases unless a draw-list collector has already added it.
    static std::vector<DrawItem> FrameItems(World& world);
    // The same into lists kept from frame to frame: `out`'s items are refilled in place, `ui`
    // holds the canvases' items on the way.
    static void FrameItems(World& world, std::vector<DrawItem>& out, std::vector<UiDrawItem>& ui);

    // The whole render target to a PNG file (call after drawing, before presenting); false with
    // the reason in `error` when it cannot be read or written.
    static bool SaveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error);

private:
    // One thing drawn, as far as the pixels go: the item (by its place in its frame's list), the
    // size of the picture it showed and where on the game's area it could have changed pixels.
    struct Drawn {
        std::size_t index = 0;
        int textureWidth = 0, textureHeight = 0;
        SDL_Rect bounds{0, 0, 0, 0};
        // Where it certainly covers whatever lies under it.
        SDL_Rect solid{0, 0, 0, 0};
        // A picture or a line of text lands on whole pixels: two frames that round to the same
        // rectangle (and for text the same pixel size) draw the same pixels, however the
        // fractions moved (a block breathing in its idle animation, a pin's number as it pulses).
        bool picture = false;
        SDL_Rect target{0, 0, 0, 0};
        int textSize = 0;
    };
    // Whether an item of this frame draws the same pixels as one of the last.
    bool Same(const Drawn& now, const Drawn& before) const;
    SDL_FRect ToTarget(const Rect& screenRect) const;
    // What the item would draw and where; false when it draws nothing.
    bool Place(const DrawItem& item, Drawn& drawn);
    void FindDamage(const SDL_Rect& area);
    bool EnsureCanvas(int width, int height);
    void Draw(const DrawItem& item, const SDL_Rect& within);
    // Whether the item is an opaque picture filling the viewport.
    bool CoversWithOpaquePicture(const DrawItem& item, const SDL_Rect& viewport);
    // The last item that covers the whole viewport; items.size() when none does.
    std::size_t FirstShown(const std::vector<DrawItem>& items, const SDL_Rect& viewport);
    // The bars of a window wider or taller than the game's area: the scene's backdrop goes on
    // into them, mirrored at each edge so it continues without a seam, instead of black.
    const DrawItem* Backdrop(const std::vector<DrawItem>& items, std::size_t cover, const SDL_Rect& viewport) const;
    void DrawBackdropInBars(const DrawItem* backdrop, const SDL_Rect& viewport, int outW, int outH);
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
    // This frame's items and the last one's, which the last frame's Drawn point into; the
    // lists swap each frame so that their items' storage is reused.
    std::vector<DrawItem> items_, itemsBefore_;
    std::vector<UiDrawItem> ui_;

    SDL_Texture* canvas_ = nullptr;
    int canvasWidth_ = 0, canvasHeight_ = 0;
    int areaWidth_ = 0, areaHeight_ = 0;  // the game's area this frame
    bool invalid_ = true;
    bool drew_ = false;
    // The render target keeps its pixels between frames (the software renderer's window
    // surface or memory surface): drawn on directly, without a texture between.
    bool targetKeepsPixels_ = false;
    int outWidth_ = 0, outHeight_ = 0;
    // The last frame drawn, as compared with the next one.
    std::vector<Drawn> drawn_, lastDrawn_;
    std::vector<char> same_;  // per drawn item, whether it is as in the last frame
    std::vector<SDL_Rect> pieces_, rest_;
    Color lastBackground_ = Color::Clear();
    bool lastCovered_ = false;
    std::optional<DrawItem> lastBackdrop_;
    std::vector<SDL_Rect> damage_;
    std::vector<SDL_Rect> changedOnTarget_;
};

}  // namespace Engine
