// Small builders for UI tests: a canvas on a headless host and widgets placed by centre and size
// in canvas units.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace UiTestKit {

using namespace Engine;

inline std::unique_ptr<HeadlessHost> MakeHost(int width = 1080, int height = 1920) {
    HeadlessHost::Options o;
    o.screenWidth = width;
    o.screenHeight = height;
    return std::make_unique<HeadlessHost>(o);
}

inline Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0, bool inFront = true) {
    GameObject& go = GameObject::CreateUI(name);
    Canvas& c = go.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    c.inFrontOfWorld = inFront;
    return c;
}

// A rectangle with lower-left anchors, so that `centre` is in the parent's lower-left coordinates.
inline GameObject& MakeRect(const std::string& name, Transform& parent, Vec2 centre, Vec2 size) {
    GameObject& go = GameObject::CreateUI(name, &parent);
    RectTransform& rt = go.rectTransform();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = centre;
    rt.sizeDelta = size;
    return go;
}

inline Image& MakeImage(const std::string& name, Transform& parent, Vec2 centre, Vec2 size) {
    return MakeRect(name, parent, centre, size).AddComponent<Image>();
}

struct CountedButton {
    Button* button = nullptr;
    std::shared_ptr<int> clicks = std::make_shared<int>(0);
};

inline CountedButton MakeButton(const std::string& name, Transform& parent, Vec2 centre, Vec2 size = {200, 100}) {
    GameObject& go = MakeRect(name, parent, centre, size);
    go.AddComponent<Image>();
    CountedButton b;
    b.button = &go.AddComponent<Button>();
    auto clicks = b.clicks;
    b.button->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

}  // namespace UiTestKit
