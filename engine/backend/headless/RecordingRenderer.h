// The headless renderer: keeps the last frame's draw list and counts frames, so tests and the
// scenario runner can check what a player would have seen without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawItem.h"
#include "engine/render/Renderer.h"

namespace Engine {

class RecordingRenderer : public Renderer {
public:
    void Render(World& world) override;
    void Prepare(const std::string& sprite, const Rect& screenRect) override {
        prepared_.push_back({sprite, screenRect});
    }
    // Every picture asked for ahead, in order.
    struct Prepared {
        std::string sprite;
        Rect screenRect;
    };
    const std::vector<Prepared>& prepared() const { return prepared_; }

    const std::vector<DrawItem>& lastFrame() const { return lastFrame_; }
    long long frameCount() const { return frames_; }
    // The first item of the last frame drawn for this object name, or none.
    const DrawItem* Find(std::string_view objectName) const;
    // Every item of the last frame drawn for this object name, in draw order.
    std::vector<const DrawItem*> FindAll(std::string_view objectName) const;

private:
    std::vector<DrawItem> lastFrame_;
    long long frames_ = 0;
    std::vector<Prepared> prepared_;
};

}  // namespace Engine
