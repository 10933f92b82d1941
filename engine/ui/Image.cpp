// Where an image is drawn after keeping its proportions and filling part way.
#include "engine/ui/Image.h"

#include <algorithm>

namespace Engine {

bool Image::DrawnRect(Rect& r, Rect& uv) const {
    r = ScreenRect();
    uv = {0, 0, 1, 1};
    const Sprite& s = activeSprite();
    if (preserveAspect && !s.empty() && s.size.x > 0 && s.size.y > 0 && r.width > 0 && r.height > 0) {
        const float aspect = s.size.x / s.size.y;
        // Fits the sprite inside the rectangle and centres it. A square sprite in 200 x 100 has
        // aspect 1, less than 2, so the width becomes 100 and x moves right by 50.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    if (type == Type::Filled) {
        const float a = std::clamp(fillAmount, 0.f, 1.f);
        if (a <= 0) return false;
        const bool fromEnd = fillOrigin == FillOrigin::End;
        if (fillMethod == FillMethod::Horizontal) {
            // The position must move before the width shrinks. With width 200 and fill 0.25 from
            // the end, x moves by 150 and uv.x is 0.75, then both widths drop to a quarter: the
            // sprite is cut, not squeezed.
            if (fromEnd) {
                r.x += r.width * (1 - a);
                uv.x = 1 - a;
            }
            r.width *= a;
            uv.width = a;
        } else {
            if (fromEnd) {
                r.y += r.height * (1 - a);
                uv.y = 1 - a;
            }
            r.height *= a;
            uv.height = a;
        }
    }
    return r.width > 0 && r.height > 0;
}

void Image::AddDrawItems(std::vector<UiDrawItem>& out) const {
    UiDrawItem item = BaseItem(UiDrawKind::Sprite);
    // Replaces the full rectangle from BaseItem with the fitted and filled one.
    if (!DrawnRect(item.rect, item.uv)) return;
    item.sprite = activeSprite().resource;
    item.fillAmount = type == Type::Filled ? std::clamp(fillAmount, 0.f, 1.f) : 1.f;
    out.push_back(std::move(item));
}

}  // namespace Engine
