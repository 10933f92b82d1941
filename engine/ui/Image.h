// A picture on a canvas: a sprite (or a plain rectangle) tinted by its colour, optionally filled
// part way for progress bars, optionally kept at the sprite's proportions.
#pragma once

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };
    // Where a fill starts: for Horizontal 0 = left, 1 = right; for Vertical 0 = bottom, 1 = top.
    enum class FillOrigin { Start = 0, End = 1 };

    Sprite sprite;
    // Shown instead of `sprite` while set (a button's pressed picture).
    Sprite overrideSprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    float fillAmount = 1;  // 0..1, clamped when drawn
    bool preserveAspect = false;

    const Sprite& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }

    // The drawn rectangle in screen pixels and the part of the sprite it shows, after aspect
    // and fill; false when nothing is drawn (fill 0).
    bool DrawnRect(Rect& screenRect, Rect& uv) const;

    void AddDrawItems(std::vector<UiDrawItem>& out) const override;
};

}  // namespace Engine
