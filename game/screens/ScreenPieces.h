// The pieces every screen is built from: canvases at the 1080 x 1920 reference, pictures from
// the UI kit, localised labels, buttons, dialogs with their pop-up panel, and the loading overlay.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Transform;
}  // namespace Engine

namespace Quillmoor::Controllers {
class LoadingController;
}

namespace ScreenPieces {

// A screen-space canvas; `front` puts it in front of the world.
Engine::GameObject& MakeCanvas(const std::string& name, int sortingOrder, bool front = true);
// Fills its parent rectangle.
void Stretch(Engine::GameObject& go);
// A rectangle anchored at (ax, ay) of its parent, its centre offset by `at`.
Engine::GameObject& Box(const std::string& name, Engine::Transform* parent, Engine::Vec2 anchor, Engine::Vec2 at,
                        Engine::Vec2 size);
// A picture ("Sprites/UI/StarFull"); `catches` makes it take the pointer.
Engine::Image& Picture(const std::string& name, Engine::Transform* parent, const std::string& sprite,
                       Engine::Vec2 anchor, Engine::Vec2 at, Engine::Vec2 size, bool catches = false);
// A label of the string table's text for `key` (kept up to date by a LocalizableText); an empty
// key leaves the text for the caller.
Engine::Text& Label(const std::string& name, Engine::Transform* parent, const std::string& key, Engine::Vec2 anchor,
                    Engine::Vec2 at, Engine::Vec2 size, int fontSize,
                    Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter);
// A button of the UI kit: `icon` is a picture with a "_pressed" twin ("Sprites/UI/IconPause").
Engine::Button& IconButton(const std::string& name, Engine::Transform* parent, const std::string& icon,
                           Engine::Vec2 anchor, Engine::Vec2 at, Engine::Vec2 size, std::function<void()> onClick);
// A wide button with a localised caption; `alt` uses the second colour of the kit.
Engine::Button& TextButton(const std::string& name, Engine::Transform* parent, const std::string& captionKey,
                           Engine::Vec2 anchor, Engine::Vec2 at, Engine::Vec2 size, std::function<void()> onClick,
                           bool alt = false);

struct Dialog {
    Engine::GameObject* root = nullptr;  // the dimmed backdrop that takes every touch
    Engine::GameObject* panel = nullptr;  // the pop-up panel
};
// A hidden dialog over the whole canvas with a titled panel.
Dialog MakeDialog(const std::string& name, Engine::Transform* parent, const std::string& titleKey,
                  Engine::Vec2 panelSize);

// Opens a dialog's panel: 0 to 1.1 in 0.2 s, then to 1 in 0.1 s; with reduced motion the panel
// stands at once and its backdrop fades in over 0.3 s instead.
void PopUp(Engine::GameObject* panel, std::function<void()> onOpened = {});
// Closes it the other way round: to 1.1 in 0.1 s, then to 0 in 0.2 s (or the backdrop fades out).
void PopDown(Engine::GameObject* panel, std::function<void()> onClosed = {});

// The loading overlay on its own canvas in front of everything, panel hidden.
Quillmoor::Controllers::LoadingController& LoadingOverlay();

// Anchors.
inline constexpr Engine::Vec2 Centre = {0.5f, 0.5f};
inline constexpr Engine::Vec2 Top = {0.5f, 1};
inline constexpr Engine::Vec2 Bottom = {0.5f, 0};
inline constexpr Engine::Vec2 TopLeft = {0, 1};
inline constexpr Engine::Vec2 TopRight = {1, 1};
inline constexpr Engine::Vec2 BottomLeft = {0, 0};
inline constexpr Engine::Vec2 BottomRight = {1, 0};

}  // namespace ScreenPieces
