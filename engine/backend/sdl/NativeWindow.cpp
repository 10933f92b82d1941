// Kept apart: the window-system headers bring macros that clash with the engine's names.
#include "engine/backend/sdl/NativeWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace Engine {

unsigned long NativeWindowId(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return static_cast<unsigned long>(info.info.x11.window);
#else
    (void)window;
#endif
    return 0;
}

}  // namespace Engine
