#include "engine/core/Input.h"

#include "engine/core/World.h"

namespace Engine {

bool Input::GetMouseButtonDown(int button) { return button == 0 && CurrentWorld().mouseButtonDown(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && CurrentWorld().mouseButtonUp(); }
bool Input::GetMouseButton(int button) { return button == 0 && CurrentWorld().mouseButtonHeld(); }
Vec2 Input::mousePosition() { return CurrentWorld().mousePosition(); }
bool Input::GetKeyDown(Key key) { return CurrentWorld().keyDown(key); }
bool Input::GetKey(Key key) { return CurrentWorld().keyHeld(key); }
bool Input::GetKeyUp(Key key) { return CurrentWorld().keyUp(key); }

}  // namespace Engine
