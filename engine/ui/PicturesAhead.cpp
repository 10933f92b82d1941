/*
 * Asks the renderer to prepare the sprites of a subtree at their drawn size. The entry point does
 * nothing in a world without a renderer; otherwise a recursive walk visits the objects, leaving
 * out inactive ones with all their children.
 */
#include "engine/ui/PicturesAhead.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

namespace Engine {

namespace {

void Ask(Renderer& renderer, GameObject& g) {
    if (!g.activeSelf()) return;
    for (const Image* image : g.GetComponents<Image>()) {
        Rect rect, uv;
        if (!image->enabled() || image->activeSprite().empty() || !image->DrawnRect(rect, uv)) continue;
        // A filled bar is cut from the picture made at its full size.
        if (uv.width > 0 && uv.width < 1) rect.width /= uv.width;
        // Height 30 at a fill of 0.25 asks for 120.
        if (uv.height > 0 && uv.height < 1) rect.height /= uv.height;
        renderer.Prepare(image->activeSprite().resource, rect);
    }
    for (Transform* child : g.transform().children()) Ask(renderer, child->gameObject());
}

}  // namespace

void AskPicturesAhead(GameObject& root) {
    if (Renderer* renderer = root.world().renderer()) Ask(*renderer, root);
}

}  // namespace Engine
