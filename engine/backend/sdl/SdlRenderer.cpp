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

void FromUi(UiDrawItem&& ui, DrawItem& d) {
    Recycle(d);
    d.kind = ui.kind == UiDrawKind::Text ? DrawKind::UiText : DrawKind::UiSprite;
    d.layer = ui.inFrontOfWorld ? DrawLayer::Front : DrawLayer::Behind;
    d.objectName = std::move(ui.objectName);
    d.sortingOrder = ui.sortingOrder;
    d.sprite = std::move(ui.sprite);
    d.color = ui.color;
    d.screenRect = ui.rect;
    d.clipped = ui.clipped;
    d.clip = ui.clip;
    d.uv = ui.uv;
    d.fillAmount = ui.fillAmount;
    d.text = std::move(ui.text);
    d.fontPixelSize = ui.fontPixelSize;
    d.font = std::move(ui.font);
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

// The parts of `r` outside `cut`, as up to four rectangles appended to `out`.
void Subtract(const SDL_Rect& r, const SDL_Rect& cut, std::vector<SDL_Rect>& out) {
    const SDL_Rect in = Intersect(r, cut);
    if (Empty(in)) {
        out.push_back(r);
        return;
    }
    const int right = r.x + r.w, bottom = r.y + r.h;
    if (in.y > r.y) out.push_back({r.x, r.y, r.w, in.y - r.y});  // above
    if (in.y + in.h < bottom) out.push_back({r.x, in.y + in.h, r.w, bottom - in.y - in.h});  // below
    if (in.x > r.x) out.push_back({r.x, in.y, in.x - r.x, in.h});  // left
    if (in.x + in.w < right) out.push_back({in.x + in.w, in.y, right - in.x - in.w, in.h});  // right
}

bool Fits(const SDL_Rect& a, const SDL_Rect& b) { return Area(Union(a, b)) <= Area(a) + Area(b); }

// Joins the first pair, in order, whose union costs no more than the two apart, until none is
// left. After a join only pairs with the joined area can newly fit: all rows before `rows`
// are known to fail except with `changed`, so a frame of many small areas is not scanned
// again from the start after every join.
void JoinOverlapping(std::vector<SDL_Rect>& rects) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t rows = 0, changed = none;
    for (;;) {
        const std::size_t n = rects.size();
        std::size_t i = none, j = none;
        bool below = false;  // found in a row before `rows`
        if (changed != none) {
            for (std::size_t a = 0; a < changed && i == none; ++a)
                if (Fits(rects[a], rects[changed])) i = a, j = changed;
            for (std::size_t b = changed + 1; b < n && i == none; ++b)
                if (Fits(rects[changed], rects[b])) i = changed, j = b;
            below = i != none;
        }
        for (std::size_t a = changed == none ? rows : std::max(rows, changed + 1); a < n && i == none; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                if (Fits(rects[a], rects[b])) {
                    i = a;
                    j = b;
                    break;
                }
        if (i == none) return;
        rects[i] = Union(rects[i], rects[j]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        rows = below ? rows - (j < rows ? 1 : 0) : i;
        changed = i;
    }
}

long long JoinCost(const SDL_Rect& a, const SDL_Rect& b) { return Area(Union(a, b)) - Area(a) - Area(b); }

// Joins the pair whose union adds the fewest pixels (the first such pair in order) until at
// most `most` areas are left. Each area keeps its cheapest partner after it, so a join only
// looks again at the rows it touched.
void JoinCheapest(std::vector<SDL_Rect>& rects, std::size_t most) {
    if (rects.size() <= most) return;
    struct Best {
        long long cost = 0;
        std::size_t with = 0;
    };
    std::vector<Best> best(rects.size());
    auto row = [&](std::size_t a) {
        best[a] = {0, rects.size()};
        for (std::size_t b = a + 1; b < rects.size(); ++b)
            if (const long long c = JoinCost(rects[a], rects[b]); best[a].with == rects.size() || c < best[a].cost)
                best[a] = {c, b};
    };
    for (std::size_t a = 0; a + 1 < rects.size(); ++a) row(a);
    while (rects.size() > most && rects.size() > 1) {
        std::size_t bi = 0;
        for (std::size_t a = 1; a + 1 < rects.size(); ++a)
            if (best[a].cost < best[bi].cost) bi = a;
        const std::size_t bj = best[bi].with;
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        best.erase(best.begin() + static_cast<std::ptrdiff_t>(bj));
        for (std::size_t a = 0; a + 1 < rects.size(); ++a) {
            // Its partner joined or taken: looked for again. The areas after the one taken
            // moved up a place.
            const bool again = a == bi || best[a].with == bj || (a < bi && best[a].with == bi);
            if (best[a].with > bj) --best[a].with;
            if (again) {
                row(a);
            } else if (a < bi) {
                if (const long long c = JoinCost(rects[a], rects[bi]);
                    c < best[a].cost || (c == best[a].cost && bi < best[a].with))
                    best[a] = {c, bi};
            }
        }
        if (!rects.empty()) best.back() = {0, rects.size()};
    }
}

// Past this many separate areas the closest ones are joined; past this share of the whole, the
// whole is cheaper than the overdraw of items that several of them touch.
constexpr std::size_t kMaxDamageRects = 12;
constexpr double kWholeShare = 0.6;

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Resources& resources, SdlText* text)
    : renderer_(renderer), text_(text), textures_(renderer, resources) {
    SDL_RendererInfo info;
    targetKeepsPixels_ =
        renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
}

bool SdlRenderer::Same(const Drawn& d, const Drawn& o) const {
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    const DrawItem &a = items_[d.index], &b = itemsBefore_[o.index];
    if (d.textureWidth != o.textureWidth || d.textureHeight != o.textureHeight || !same(d.bounds, o.bounds))
        return false;
    if (!d.picture || !o.picture) return a == b;
    // The picture is drawn at `target` and clipped to `bounds`; the fractional rectangles and
    // the clip are already in those.
    // Numbers first: the strings rarely differ when everything else is the same.
    if (!same(d.target, o.target) || d.textSize != o.textSize || a.kind != b.kind || a.layer != b.layer ||
        a.creationSerial != b.creationSerial || a.sortingOrder != b.sortingOrder || !(a.color == b.color) ||
        a.flipX != b.flipX || a.clipped != b.clipped || !(a.uv == b.uv) || a.fillAmount != b.fillAmount)
        return false;
    if (a.kind == DrawKind::UiText) return a.text == b.text && a.font == b.font && a.objectName == b.objectName;
    return a.sprite == b.sprite && a.objectName == b.objectName;
}

void SdlRenderer::FrameItems(World& world, std::vector<DrawItem>& out, std::vector<UiDrawItem>& ui) {
    CollectDrawList(world, out);
    const bool hasUi =
        std::any_of(out.begin(), out.end(), [](const DrawItem& d) { return d.kind != DrawKind::Sprite; });
    if (hasUi) return;
    CollectUiDrawList(world, ui);
    const std::size_t sprites = out.size();
    const auto behind = static_cast<std::size_t>(
        std::count_if(ui.begin(), ui.end(), [](const UiDrawItem& u) { return !u.inFrontOfWorld; }));
    out.resize(sprites + ui.size());
    // The sprites after what is behind them; items are swapped, not copied, so each keeps its
    // strings' storage for refilling.
    std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(sprites),
                out.begin() + static_cast<std::ptrdiff_t>(sprites + behind));
    std::size_t back = 0, front = behind + sprites;
    for (UiDrawItem& u : ui) FromUi(std::move(u), out[u.inFrontOfWorld ? front++ : back++]);
}

std::vector<DrawItem> SdlRenderer::FrameItems(World& world) {
    std::vector<DrawItem> out;
    std::vector<UiDrawItem> ui;
    FrameItems(world, out, ui);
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

bool SdlRenderer::EnsureCanvas(int width, int height) {
    if (canvas_ != nullptr && canvasWidth_ == width && canvasHeight_ == height) return true;
    if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    canvasWidth_ = width;
    canvasHeight_ = height;
    invalid_ = true;
    if (canvas_ == nullptr) return false;
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    return true;
}

bool SdlRenderer::Place(const DrawItem& item, Drawn& drawn) {
    if (item.color.a <= 0) return false;
    SDL_Rect bounds{0, 0, 0, 0};
    const SDL_FRect dst = ToTarget(item.screenRect);
    if (item.kind == DrawKind::UiText) {
        if (text_ == nullptr || item.text.empty()) return false;
        int w = 0, h = 0;
        const int size = static_cast<int>(std::lround(item.fontPixelSize * scaleY_));
        if (text_->Line(item.text, size, w, h) == nullptr) return false;
        bounds = {static_cast<int>(std::lround(dst.x)),
                  static_cast<int>(std::lround(dst.y + (dst.h - static_cast<float>(h)) / 2)), w, h};
        drawn.picture = true;
        drawn.target = bounds;
        drawn.textSize = size;
    } else if (item.sprite.empty()) {
        if (dst.w <= 0 || dst.h <= 0) return false;
        const int x0 = static_cast<int>(std::floor(dst.x)), y0 = static_cast<int>(std::floor(dst.y));
        bounds = {x0, y0, static_cast<int>(std::ceil(dst.x + dst.w)) - x0,
                  static_cast<int>(std::ceil(dst.y + dst.h)) - y0};
    } else {
        // Whole pixels, so that a picture rasterised at its drawn size is copied pixel for pixel
        // (SDL's software renderer scales whenever the sizes differ by one).
        const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
        bounds = {x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                  static_cast<int>(std::lround(dst.y + dst.h)) - y0};
        if (Empty(bounds)) return false;
        drawn.picture = true;
        drawn.target = bounds;
        // A part of the picture (a filled bar) is cut from the picture rasterised at its full size.
        const float uw = item.uv.width > 0 ? item.uv.width : 1, uh = item.uv.height > 0 ? item.uv.height : 1;
        const bool whole = uw >= 1 && uh >= 1;
        const int fullW = whole ? bounds.w : static_cast<int>(std::lround(static_cast<float>(bounds.w) / uw));
        const int fullH = whole ? bounds.h : static_cast<int>(std::lround(static_cast<float>(bounds.h) / uh));
        SDL_Rect solid{0, 0, 0, 0};
        SDL_Texture* texture = textures_.Get(item.sprite, std::max(1, fullW), std::max(1, fullH), nullptr, &solid);
        if (texture == nullptr) return false;
        SDL_QueryTexture(texture, nullptr, nullptr, &drawn.textureWidth, &drawn.textureHeight);
        if (whole && !item.flipX && item.color.a >= 1 && !Empty(solid)) {
            // The picture's solid part, scaled as the picture is and rounded inwards.
            const double fx = static_cast<double>(bounds.w) / drawn.textureWidth,
                         fy = static_cast<double>(bounds.h) / drawn.textureHeight;
            const int sx0 = bounds.x + static_cast<int>(std::ceil(solid.x * fx)),
                      sy0 = bounds.y + static_cast<int>(std::ceil(solid.y * fy));
            drawn.solid = {sx0, sy0, bounds.x + static_cast<int>(std::floor((solid.x + solid.w) * fx)) - sx0,
                           bounds.y + static_cast<int>(std::floor((solid.y + solid.h) * fy)) - sy0};
        }
    }
    // A pixel of slack for the renderer's own rounding of fractional rectangles.
    bounds = {bounds.x - 1, bounds.y - 1, bounds.w + 2, bounds.h + 2};
    if (item.clipped) {
        const SDL_FRect c = ToTarget(item.clip);
        const SDL_Rect clip{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                            static_cast<int>(std::ceil(c.w)), static_cast<int>(std::ceil(c.h))};
        bounds = Intersect(bounds, clip);
        drawn.solid = Intersect(drawn.solid, clip);
    }
    bounds = Intersect(bounds, {0, 0, areaWidth_, areaHeight_});
    if (Empty(bounds)) return false;
    drawn.bounds = bounds;
    return true;
}

void SdlRenderer::FindDamage(const SDL_Rect& area) {
    damage_.clear();
    auto add = [&](const SDL_Rect& r) {
        if (!Empty(r)) damage_.push_back(r);
    };
    const std::size_t n = drawn_.size(), m = lastDrawn_.size();
    if (n == m) {
        // The usual frame: the same things, some of them moved or changed.
        // What changed under something solid drawn later, and there in both frames, shows
        // nowhere (blocks breathing under a dialog's panel): only the parts outside it count.
        same_.resize(n);
        for (std::size_t i = 0; i < n; ++i) same_[i] = Same(drawn_[i], lastDrawn_[i]) ? 1 : 0;
        std::vector<SDL_Rect>&pieces = pieces_, &rest = rest_;
        auto addVisible = [&](std::size_t i, const SDL_Rect& r) {
            pieces.assign(1, r);
            for (std::size_t j = i + 1; j < n && !pieces.empty(); ++j) {
                const SDL_Rect& solid = drawn_[j].solid;
                if (Empty(solid) || same_[j] == 0) continue;
                rest.clear();
                for (const SDL_Rect& p : pieces) Subtract(p, solid, rest);
                pieces.swap(rest);
            }
            for (const SDL_Rect& p : pieces) add(p);
        };
        for (std::size_t i = 0; i < n; ++i)
            if (same_[i] == 0) {
                addVisible(i, drawn_[i].bounds);
                addVisible(i, lastDrawn_[i].bounds);
            }
    } else {
        // Things came or went: what lies between the unchanged start and end of the lists.
        std::size_t head = 0;
        while (head < n && head < m && Same(drawn_[head], lastDrawn_[head])) ++head;
        std::size_t tail = 0;
        while (tail < n - head && tail < m - head && Same(drawn_[n - 1 - tail], lastDrawn_[m - 1 - tail])) ++tail;
        for (std::size_t i = head; i < n - tail; ++i) add(drawn_[i].bounds);
        for (std::size_t i = head; i < m - tail; ++i) add(lastDrawn_[i].bounds);
    }
    // Areas that overlap much become one. Overlapping ones that stay apart are drawn twice,
    // which is right, only slower where they overlap.
    JoinOverlapping(damage_);
    // Too many areas: the two whose joining costs the fewest extra pixels become one, until few
    // are left. Scattered small changes (motes drifting, blocks breathing) stay small.
    JoinCheapest(damage_, kMaxDamageRects);
    long long total = 0;
    for (const SDL_Rect& r : damage_) total += Area(r);
    if (static_cast<double>(total) > kWholeShare * static_cast<double>(Area(area))) {
        damage_.assign(1, area);
    }
}

void SdlRenderer::Render(World& world) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (outW != outWidth_ || outH != outHeight_) invalid_ = true;
    outWidth_ = outW;
    outHeight_ = outH;
    SDL_Rect vp = viewport_;
    if (vp.w <= 0 || vp.h <= 0) vp = {0, 0, outW, outH};
    screenHeight_ = static_cast<float>(world.screen.height);
    scaleX_ = world.screen.width > 0 ? static_cast<float>(vp.w) / static_cast<float>(world.screen.width) : 1.f;
    scaleY_ = world.screen.height > 0 ? static_cast<float>(vp.h) / static_cast<float>(world.screen.height) : 1.f;

    Color background = Color::Black();
    if (const Camera* cam = Camera::MainOf(world)) background = cam->backgroundColor;
    background.a = 1;
    textures_.NextFrame();
    if (text_ != nullptr) text_->NextFrame();
    // A target that keeps its pixels is drawn on directly; any other keeps the frame in a
    // texture of its own, and without one every frame is drawn whole.
    const bool canvas = !targetKeepsPixels_ && EnsureCanvas(vp.w, vp.h);
    areaWidth_ = vp.w;
    areaHeight_ = vp.h;
    if (!canvas && !targetKeepsPixels_) invalid_ = true;
    // The last frame's items stay for comparing; the list before it is refilled.
    std::swap(items_, itemsBefore_);
    FrameItems(world, items_, ui_);
    const std::size_t cover = FirstShown(items_, vp);
    const bool covered = cover < items_.size();
    drawn_.clear();
    for (std::size_t i = covered ? cover : 0; i < items_.size(); ++i) {
        Drawn d;
        d.index = i;
        if (Place(items_[i], d)) drawn_.push_back(d);
    }
    const SDL_Rect area{0, 0, vp.w, vp.h};
    // The bars show the scene's backdrop carried on: a new backdrop redraws them, and with them
    // the whole frame.
    const bool letterboxed = vp.x > 0 || vp.y > 0 || vp.w < outW || vp.h < outH;
    const DrawItem* backdrop = letterboxed ? Backdrop(items_, cover, vp) : nullptr;
    if (backdrop == nullptr) {
        if (lastBackdrop_.has_value()) invalid_ = true;
        lastBackdrop_.reset();
    } else if (!(lastBackdrop_ && *lastBackdrop_ == *backdrop)) {
        invalid_ = true;
        lastBackdrop_ = *backdrop;
    }
    const bool whole = invalid_ || covered != lastCovered_ || !(background == lastBackground_);
    if (whole)
        damage_.assign(1, area);
    else
        FindDamage(area);
    lastCovered_ = covered;
    lastBackground_ = background;
    std::swap(drawn_, lastDrawn_);
    drew_ = !damage_.empty();
    if (!drew_) return;

    if (canvas) {
        SDL_SetRenderTarget(renderer_, canvas_);
    } else {
        // The bars only when the whole frame is drawn: they keep their black otherwise.
        if (invalid_ && letterboxed) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            DrawBackdropInBars(backdrop, vp, outW, outH);
        }
        SDL_RenderSetViewport(renderer_, &vp);
    }
    for (const SDL_Rect& region : damage_) {
        SDL_RenderSetClipRect(renderer_, &region);
        // A screen-filling opaque picture leaves nothing of the camera's colour to see; filling
        // it anyway is a whole-screen memory pass. A plain fill: a blended one costs the
        // software renderer a blend of every pixel.
        if (!covered) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, Channel(background.r), Channel(background.g), Channel(background.b), 255);
            SDL_RenderFillRect(renderer_, &region);
        }
        for (const Drawn& d : lastDrawn_) {
            const SDL_Rect within = Intersect(d.bounds, region);
            if (!Empty(within)) Draw(items_[d.index], within);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!canvas) {
        // The bars were drawn with a whole frame; else only the damage changed.
        changedOnTarget_.clear();
        if (!whole)
            for (const SDL_Rect& r : damage_) changedOnTarget_.push_back({r.x + vp.x, r.y + vp.y, r.w, r.h});
        invalid_ = false;
        return;
    }
    changedOnTarget_.clear();
    // The back buffer keeps nothing between frames: bars and the whole frame every time.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (letterboxed) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        DrawBackdropInBars(backdrop, vp, outW, outH);
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    SDL_RenderCopy(renderer_, canvas_, nullptr, &vp);
    invalid_ = false;
}

void SdlRenderer::Prepare(const std::string& sprite, const Rect& screenRect) {
    // Before the first frame the scale is not known yet.
    if (sprite.empty() || screenHeight_ <= 0) return;
    const SDL_FRect dst = ToTarget(screenRect);
    const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    textures_.Prepare(sprite, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                      static_cast<int>(std::lround(dst.y + dst.h)) - y0);
}

void SdlRenderer::Draw(const DrawItem& item, const SDL_Rect& within) {
    SDL_RenderSetClipRect(renderer_, &within);
    if (item.kind == DrawKind::UiText)
        DrawText(item);
    else
        DrawPicture(item);
}

const DrawItem* SdlRenderer::Backdrop(const std::vector<DrawItem>& items, std::size_t cover, const SDL_Rect& vp) const {
    // The topmost opaque picture that fills the screen, else the first picture behind the world
    // that fills it.
    const DrawItem* backdrop = cover < items.size() ? &items[cover] : nullptr;
    for (std::size_t i = 0; backdrop == nullptr && i < items.size(); ++i) {
        const DrawItem& d = items[i];
        if (d.layer != DrawLayer::Behind || d.kind != DrawKind::UiSprite || d.sprite.empty() || d.clipped) continue;
        const SDL_FRect r = ToTarget(d.screenRect);
        if (r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= static_cast<float>(vp.w) - 0.5f &&
            r.y + r.h >= static_cast<float>(vp.h) - 0.5f)
            backdrop = &d;
    }
    return backdrop != nullptr && backdrop->color.a > 0 ? backdrop : nullptr;
}

void SdlRenderer::DrawBackdropInBars(const DrawItem* backdrop, const SDL_Rect& vp, int outW, int outH) {
    if (backdrop == nullptr) return;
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
    const int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    const SDL_Rect target{x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                          static_cast<int>(std::lround(dst.y + dst.h)) - y0};
    if (target.w <= 0 || target.h <= 0) return;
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
