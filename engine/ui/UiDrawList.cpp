// Collects the canvases' graphics in the order a renderer draws them.
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Engine {

std::vector<UiDrawItem> CollectUiDrawList(World& world) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->transform().parent() == nullptr) canvases.push_back(c);
    // Newest first from the search; older canvases draw first among equals.
    std::reverse(canvases.begin(), canvases.end());
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->inFrontOfWorld != b->inFrontOfWorld) return !a->inFrontOfWorld;
        return a->sortingOrder < b->sortingOrder;
    });
    std::vector<UiDrawItem> out;
    const Graphic* focusedGraphic = nullptr;
    if (!canvases.empty())
        if (Selectable* f = canvases.front()->eventSystem().focused()) focusedGraphic = f->targetGraphic.Get();
    for (Canvas* c : canvases) {
        c->Refresh();
        std::function<void(GameObject&)> walk = [&](GameObject& g) {
            if (!g.activeSelf()) return;
            for (auto& comp : g.components())
                if (auto* graphic = dynamic_cast<Graphic*>(comp.get()); graphic != nullptr && comp->isActiveAndEnabled()) {
                    Rect visible;
                    if (graphic->DrawColor().a <= 0 || !graphic->VisibleCanvasRect(visible)) continue;
                    const std::size_t first = out.size();
                    graphic->AddDrawItems(out);
                    if (graphic == focusedGraphic)
                        for (std::size_t i = first; i < out.size(); ++i) out[i].focused = true;
                }
            for (Transform* child : g.transform().children()) walk(child->gameObject());
        };
        walk(c->gameObject());
    }
    return out;
}

}  // namespace Engine
