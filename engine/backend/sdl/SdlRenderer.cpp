#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/SdlText.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiDrawList.h"

namespace Engine {

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

DrawItem FromUi(const UiDrawItem& ui) {
    DrawItem d;
    d.kind = ui.kind == UiDrawKind::Text ? DrawKind::UiText : DrawKind::UiSprite;
    d.layer = ui.inFrontOfWorld ? DrawLayer::Front : DrawLayer::Behind;
    d.objectName = ui.objectName;
    d.sortingOrder = ui.sortingOrder;
    d.sprite = ui.sprite;
    d.color = ui.color;
    d.screenRect = ui.rect;
    d.clipped = ui.clipped;
    d.clip = ui.clip;
    d.uv = ui.uv;
    d.fillAmount = ui.fillAmount;
    d.text = ui.text;
    d.fontPixelSize = ui.fontPixelSize;
    d.font = ui.font;
    return d;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Resources& resources, SdlText* text)
    : renderer_(renderer), text_(text), textures_(renderer, resources) {}

std::vector<DrawItem> SdlRenderer::FrameItems(World& world) {
    std::vector<DrawItem> items = CollectDrawList(world);
    const bool hasUi =
        std::any_of(items.begin(), items.end(), [](const DrawItem& d) { return d.kind != DrawKind::Sprite; });
    if (hasUi) return items;
    std::vector<DrawItem> out;
    const std::vector<UiDrawItem> ui = CollectUiDrawList(world);
    out.reserve(items.size() + ui.size());
    for (const UiDrawItem& u : ui)
        if (!u.inFrontOfWorld) out.push_back(FromUi(u));
    for (DrawItem& d : items) out.push_back(std::move(d));
    for (const UiDrawItem& u : ui)
        if (u.inFrontOfWorld) out.push_back(FromUi(u));
    return out;
}

bool SdlRenderer::CoversWithOpaquePicture(const DrawItem& item, const SDL_Rect& vp) {
    if (item.kind == DrawKind::UiText || item.sprite.empty() || item.clipped || item.flipX || item.color.a < 1)
        return false;
    if (item.uv.x != 0 || item.uv.y != 0 || item.uv.width < 1 || item.uv.height < 1) return false;
    const SDL_FRect r = ToTarget(item.screenRect);
    if (r.x > 0.5f || r.y > 0.5f || r.x + r.w < static_cast<float>(vp.w) - 0.5f ||
        r.y + r.h < static_cast<float>(vp.h) - 0.5f)
        return false;
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    bool opaque = false;
    textures_.Get(item.sprite, static_cast<int>(std::lround(r.x + r.w)) - x0,
                  static_cast<int>(std::lround(r.y + r.h)) - y0, &opaque);
    return opaque;
}

std::size_t SdlRenderer::FirstShown(const std::vector<DrawItem>& items, const SDL_Rect& vp) {
    // Whatever lies under a screen-filling opaque picture is never seen (the loading panel over
    // a level being built): it is neither rasterised nor drawn. From the top down, so that only
    // pictures that are drawn anyway are looked at.
    for (std::size_t i = items.size(); i-- > 0;)
        if (CoversWithOpaquePicture(items[i], vp)) return i;
    return items.size();
}

SDL_FRect SdlRenderer::ToTarget(const Rect& r) const {
    return SDL_FRect{r.x * scaleX_, (screenHeight_ - r.y - r.height) * scaleY_, r.width * scaleX_, r.height * scaleY_};
}

void SdlRenderer::Render(World& world) {
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect vp = viewport_;
    if (vp.w <= 0 || vp.h <= 0) vp = {0, 0, outW, outH};
    // The bars only: the game's area is filled with the camera's background below, and every
    // pixel cleared twice is a memory pass the software renderer pays each frame.
    const bool bars = vp.x > 0 || vp.y > 0 || vp.w < outW || vp.h < outH;
    if (bars) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderSetViewport(renderer_, &vp);
    screenHeight_ = static_cast<float>(world.screen.height);
    scaleX_ = world.screen.width > 0 ? static_cast<float>(vp.w) / static_cast<float>(world.screen.width) : 1.f;
    scaleY_ = world.screen.height > 0 ? static_cast<float>(vp.h) / static_cast<float>(world.screen.height) : 1.f;

    Color background = Color::Black();
    for (Camera* cam : world.FindObjectsOfType<Camera>())
        if (cam->isMain && cam->enabled()) {
            background = cam->backgroundColor;
            break;
        }
    textures_.NextFrame();
    lastFrame_ = FrameItems(world);
    const std::size_t cover = FirstShown(lastFrame_, vp);
    if (bars) DrawBackdropInBars(lastFrame_, cover, vp, outW, outH);
    // A screen-filling opaque picture leaves nothing of the camera's colour to see; filling it
    // anyway is a whole-screen memory pass every frame.
    if (cover == lastFrame_.size()) {
        // A plain fill: a blended one costs the software renderer a blend of every pixel.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Channel(background.r), Channel(background.g), Channel(background.b), 255);
        SDL_Rect all{0, 0, vp.w, vp.h};
        SDL_RenderFillRect(renderer_, &all);
    }
    for (std::size_t i = cover < lastFrame_.size() ? cover : 0; i < lastFrame_.size(); ++i) {
        const DrawItem& item = lastFrame_[i];
        if (item.color.a <= 0) continue;
        if (item.clipped) {
            const SDL_FRect c = ToTarget(item.clip);
            const SDL_Rect clip{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                                static_cast<int>(std::ceil(c.w)), static_cast<int>(std::ceil(c.h))};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer_, &clip);
        }
        if (item.kind == DrawKind::UiText)
            DrawText(item);
        else
            DrawPicture(item);
        if (item.clipped) SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SdlRenderer::DrawBackdropInBars(const std::vector<DrawItem>& items, std::size_t cover, const SDL_Rect& vp,
                                     int outW, int outH) {
    // The backdrop: the topmost opaque picture that fills the screen, else the first picture
    // behind the world that fills it.
    const DrawItem* backdrop = cover < items.size() ? &items[cover] : nullptr;
    for (std::size_t i = 0; backdrop == nullptr && i < items.size(); ++i) {
        const DrawItem& d = items[i];
        if (d.layer != DrawLayer::Behind || d.kind != DrawKind::UiSprite || d.sprite.empty() || d.clipped) continue;
        const SDL_FRect r = ToTarget(d.screenRect);
        if (r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= static_cast<float>(vp.w) - 0.5f &&
            r.y + r.h >= static_cast<float>(vp.h) - 0.5f)
            backdrop = &d;
    }
    if (backdrop == nullptr || backdrop->color.a <= 0) return;
    const SDL_FRect r = ToTarget(backdrop->screenRect);
    const int w = static_cast<int>(std::lround(r.w)), h = static_cast<int>(std::lround(r.h));
    if (w <= 0 || h <= 0) return;
    bool opaque = false;
    SDL_Texture* texture = textures_.Get(backdrop->sprite, w, h, &opaque);
    if (texture == nullptr) return;
    const Color& c = backdrop->color;
    SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(texture, Channel(c.a));
    SDL_SetTextureBlendMode(texture, opaque && c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderSetViewport(renderer_, nullptr);
    const int x0 = vp.x + static_cast<int>(std::lround(r.x)), y0 = vp.y + static_cast<int>(std::lround(r.y));
    // Copies k steps away to either side until the window's edge; odd steps are mirrored.
    const bool across = vp.x > 0 || vp.w < outW;
    const int step = across ? w : h;
    const int reach = across ? std::max(x0, outW - (x0 + w)) : std::max(y0, outH - (y0 + h));
    for (int k = 1; (k - 1) * step < reach; ++k)
        for (int side : {-1, 1}) {
            const SDL_Rect dst = across ? SDL_Rect{x0 + side * k * w, y0, w, h} : SDL_Rect{x0, y0 + side * k * h, w, h};
            const SDL_RendererFlip flip =
                k % 2 == 0 ? SDL_FLIP_NONE : (across ? SDL_FLIP_HORIZONTAL : SDL_FLIP_VERTICAL);
            SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, 0, nullptr, flip);
        }
    SDL_RenderSetViewport(renderer_, &vp);
}

void SdlRenderer::DrawPicture(const DrawItem& item) {
    const SDL_FRect dst = ToTarget(item.screenRect);
    if (dst.w <= 0 || dst.h <= 0) return;
    const Color& c = item.color;
    if (item.sprite.empty()) {
        // A plain rectangle: a UI image without a picture.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    // Whole pixels, so that a picture rasterised at its drawn size is copied pixel for pixel
    // (SDL's software renderer scales whenever the sizes differ by one).
    const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    const SDL_Rect target{x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                          static_cast<int>(std::lround(dst.y + dst.h)) - y0};
    if (target.w <= 0 || target.h <= 0) return;
    // A part of the picture (a filled bar) is cut from the picture rasterised at its full size.
    const float uw = item.uv.width > 0 ? item.uv.width : 1, uh = item.uv.height > 0 ? item.uv.height : 1;
    const bool whole = uw >= 1 && uh >= 1;
    const int fullW = whole ? target.w : static_cast<int>(std::lround(static_cast<float>(target.w) / uw));
    const int fullH = whole ? target.h : static_cast<int>(std::lround(static_cast<float>(target.h) / uh));
    bool opaque = false;
    SDL_Texture* texture = textures_.Get(item.sprite, std::max(1, fullW), std::max(1, fullH), &opaque);
    if (texture == nullptr) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const SDL_Rect src{static_cast<int>(std::lround(item.uv.x * static_cast<float>(tw))),
                       static_cast<int>(std::lround((1 - item.uv.y - uh) * static_cast<float>(th))),
                       std::max(1, static_cast<int>(std::lround(uw * static_cast<float>(tw)))),
                       std::max(1, static_cast<int>(std::lround(uh * static_cast<float>(th))))};
    SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(texture, Channel(c.a));
    // An opaque picture drawn opaque is a plain copy, much cheaper than blending.
    SDL_SetTextureBlendMode(texture, opaque && c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (item.flipX)
        SDL_RenderCopyEx(renderer_, texture, &src, &target, 0, nullptr, SDL_FLIP_HORIZONTAL);
    else
        SDL_RenderCopy(renderer_, texture, &src, &target);
}

void SdlRenderer::DrawText(const DrawItem& item) {
    if (text_ == nullptr || item.text.empty()) return;
    const int size = static_cast<int>(std::lround(item.fontPixelSize * scaleY_));
    int w = 0, h = 0;
    SDL_Texture* texture = text_->Line(item.text, size, w, h);
    if (texture == nullptr) return;
    const SDL_FRect box = ToTarget(item.screenRect);
    // The line box is one line high; the rendered line is centred in it.
    const SDL_Rect dst{static_cast<int>(std::lround(box.x)),
                       static_cast<int>(std::lround(box.y + (box.h - static_cast<float>(h)) / 2)), w, h};
    const Color& c = item.color;
    SDL_SetTextureColorMod(texture, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(texture, Channel(c.a));
    SDL_RenderCopy(renderer_, texture, nullptr, &dst);
}

namespace {
// A PNG is written beside its place, read back, and only then renamed over it: a full disk or a
// failing device must end as an error, never as a truncated picture reported as saved.
bool WritePngInPlace(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const auto type = std::filesystem::status(file, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular) {
        error = "screenshot: " + file.string() + " is not a regular file";
        return false;
    }
    const std::filesystem::path part = file.string() + ".part";
    bool ok = IMG_SavePNG(surface, part.string().c_str()) == 0;
    if (!ok) error = "screenshot: cannot write " + file.string() + ": " + IMG_GetError();
    if (ok) {
        SDL_Surface* back = IMG_Load(part.string().c_str());
        ok = back != nullptr && back->w == surface->w && back->h == surface->h;
        if (back != nullptr) SDL_FreeSurface(back);
        if (!ok)
            error =
                "screenshot: cannot write " + file.string() + ": the written picture does not read back (disk full?)";
    }
    if (ok) {
        std::filesystem::rename(part, file, ec);
        if (ec) {
            ok = false;
            error = "screenshot: cannot write " + file.string() + ": " + ec.message();
        }
    }
    if (!ok) std::filesystem::remove(part, ec);
    return ok;
}
}  // namespace

bool SdlRenderer::SaveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error) {
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = std::string("screenshot: no picture to read: ") + SDL_GetError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
    if (!ok)
        error = std::string("screenshot: cannot read the window: ") + SDL_GetError();
    else
        ok = WritePngInPlace(surface, file, error);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace Engine
