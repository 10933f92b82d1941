// The window system's own id of an SDL window, for tools that drive the window from outside.
#pragma once

struct SDL_Window;

namespace Engine {

// The X11 window id; 0 on another window system or when SDL cannot tell.
unsigned long NativeWindowId(SDL_Window* window);

}  // namespace Engine
