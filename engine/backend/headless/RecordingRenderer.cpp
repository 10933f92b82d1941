/*
 * Replaces the stored draw list at each Render and searches it by object name.
 */
#include "engine/backend/headless/RecordingRenderer.h"

#include "engine/render/DrawList.h"

namespace Engine {

void RecordingRenderer::Render(World& world) {
    lastFrame_ = CollectDrawList(world);
    ++frames_;
}

// The pointers returned here and by FindAll point into lastFrame_, so they hold only until the
// next Render.
const DrawItem* RecordingRenderer::Find(std::string_view objectName) const {
    for (const DrawItem& item : lastFrame_)
        if (item.objectName == objectName) return &item;
    return nullptr;
}

std::vector<const DrawItem*> RecordingRenderer::FindAll(std::string_view objectName) const {
    std::vector<const DrawItem*> out;
    for (const DrawItem& item : lastFrame_)
        if (item.objectName == objectName) out.push_back(&item);
    return out;
}

}  // namespace Engine
