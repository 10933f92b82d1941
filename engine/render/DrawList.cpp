// Collecting a frame: sprites sorted here, other layers appended by their collectors.
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace Engine {

namespace {

struct Collectors {
    int nextId = 1;
    std::vector<std::pair<int, DrawListCollector>> list;
};

Collectors& collectors() {
    static Collectors c;
    return c;
}

}  // namespace

int AddDrawListCollector(DrawListCollector collector) {
    Collectors& c = collectors();
    c.list.emplace_back(c.nextId, std::move(collector));
    return c.nextId++;
}

void RemoveDrawListCollector(int id) {
    auto& list = collectors().list;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == id; }), list.end());
}

std::vector<DrawItem> CollectSpriteDraws(World& world) {
    // The camera is looked up in this world rather than the current runtime's.
    Camera* camera = Camera::MainOf(world);
    std::vector<std::pair<const SpriteRenderer*, DrawItem>> found;
    for (SpriteRenderer* sr : world.FindObjectsOfType<SpriteRenderer>()) {
        if (!sr->enabled() || !sr->hasSprite()) continue;
        const Transform& t = sr->transform();
        const Vec3 p = t.position();
        const Vec3 s = t.lossyScale();
        DrawItem item;
        item.objectName = sr->gameObject().name();
        item.creationSerial = sr->gameObject().creationSerial();
        item.sortingOrder = sr->sortingOrder;
        item.sprite = sr->sprite.resource;
        item.color = sr->color;
        // A negative x scale mirrors the picture, as flipX does; both together cancel.
        item.flipX = sr->flipX != (s.x < 0);
        const float w = sr->sprite.size.x * std::abs(s.x), h = sr->sprite.size.y * std::abs(s.y);
        item.worldRect = {p.x - w / 2, p.y - h / 2, w, h};
        if (camera != nullptr) item.screenRect = camera->WorldToScreenRect(item.worldRect);
        found.emplace_back(sr, std::move(item));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.second.sortingOrder != b.second.sortingOrder) return a.second.sortingOrder < b.second.sortingOrder;
        if (a.second.creationSerial != b.second.creationSerial)
            return a.second.creationSerial < b.second.creationSerial;
        return a.first->GetInstanceID() < b.first->GetInstanceID();
    });
    std::vector<DrawItem> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::vector<DrawItem> CollectDrawList(World& world) {
    std::vector<DrawItem> items = CollectSpriteDraws(world);
    // A copy: a collector may register or remove collectors.
    const auto list = collectors().list;
    for (const auto& [id, collect] : list) collect(world, items);
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return static_cast<int>(a.layer) < static_cast<int>(b.layer);
    });
    return items;
}

}  // namespace Engine
