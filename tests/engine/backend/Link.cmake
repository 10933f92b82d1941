# The window backend's tests draw into offscreen surfaces: no display is needed.
target_link_libraries(${exe} PRIVATE qm_backend_sdl PkgConfig::SDL2)
