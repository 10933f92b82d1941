# The game's screens drawn by the window's renderer into an offscreen surface: no display needed.
target_link_libraries(${exe} PRIVATE qm_backend_sdl PkgConfig::SDL2)
