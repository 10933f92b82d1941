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

// Ids count up from 1 and are not reused, so an old id cannot remove a newer collector.
struct Collectors {
    int nextId = 1;
    std::vector<std::pair<int, DrawListCollector>> list;
};

// Built on first use, so a collector can be registered during static initialisation of another
// source file.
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

// An unknown id matches nothing and leaves the list as it was.
void RemoveDrawListCollector(int id) {
    auto& list = collectors().list;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.first == id; }), list.end());
}

// Replaces what the list held with one item per drawable sprite. The work is done in two passes,
// so the sort moves small records instead of whole items with their strings.
void CollectSpriteDraws(World& world, std::vector<DrawItem>& out) {
    // The camera is looked up in this world rather than the current runtime's.
    Camera* camera = Camera::MainOf(world);
    // Sorted as small keys; the items are then filled in that order.
    struct Found {
        const SpriteRenderer* sr;
        int sortingOrder;
        long long creationSerial;
        long long id;
    };
    std::vector<Found> found;
    for (SpriteRenderer* sr : world.FindObjectsOfType<SpriteRenderer>()) {
        if (!sr->enabled() || !sr->hasSprite()) continue;
        found.push_back({sr, sr->sortingOrder, sr->gameObject().creationSerial(), sr->GetInstanceID()});
    }
    // Lower orders come first and are drawn underneath. Sprites that share an object also share
    // its creation serial, so the instance id settles those and the order stays the same from
    // frame to frame.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.creationSerial != b.creationSerial) return a.creationSerial < b.creationSerial;
        return a.id < b.id;
    });
    // Items that remain after the resize keep their string storage; extra ones left from the last
    // frame are dropped.
    out.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const SpriteRenderer* sr = found[i].sr;
        DrawItem& item = out[i];
        // This slot may have held a UI item last frame, whose clip, text or layer would otherwise
        // show up on the sprite.
        Recycle(item);
        const Transform& t = sr->transform();
        const Vec3 p = t.position();
        const Vec3 s = t.lossyScale();
        item.objectName = sr->gameObject().name();
        item.creationSerial = found[i].creationSerial;
        item.sortingOrder = found[i].sortingOrder;
        item.sprite = sr->sprite.resource;
        item.color = sr->color;
        // A negative x scale mirrors the picture, as flipX does; both together cancel.
        item.flipX = sr->flipX != (s.x < 0);
        // The position is the centre of the picture: width 2 at scale -1.5 gives w = 3, reaching
        // 1.5 to each side of p.x.
        const float w = sr->sprite.size.x * std::abs(s.x), h = sr->sprite.size.y * std::abs(s.y);
        item.worldRect = {p.x - w / 2, p.y - h / 2, w, h};
        // Without a camera the rectangle stays as Recycle left it.
        if (camera != nullptr) item.screenRect = camera->WorldToScreenRect(item.worldRect);
    }
}

// Sprites must be collected first, because that step resizes and overwrites the list, while
// collectors append to it.
void CollectDrawList(World& world, std::vector<DrawItem>& items) {
    CollectSpriteDraws(world, items);
    // With sprites alone each item is in the World layer, so there is nothing to sort.
    if (collectors().list.empty()) return;
    // A copy: a collector may register or remove collectors.
    const auto list = collectors().list;
    for (const auto& [id, collect] : list) collect(world, items);
    const auto byLayer = [](const DrawItem& a, const DrawItem& b) {
        return static_cast<int>(a.layer) < static_cast<int>(b.layer);
    };
    // The sort has to be stable: sprites keep their sorting order and each collector's items keep
    // theirs within a layer. The check first spares the sort when nothing was added behind the
    // world.
    if (!std::is_sorted(items.begin(), items.end(), byLayer)) std::stable_sort(items.begin(), items.end(), byLayer);
}

std::vector<DrawItem> CollectSpriteDraws(World& world) {
    std::vector<DrawItem> out;
    CollectSpriteDraws(world, out);
    return out;
}

std::vector<DrawItem> CollectDrawList(World& world) {
    std::vector<DrawItem> out;
    CollectDrawList(world, out);
    return out;
}

}  // namespace Engine
