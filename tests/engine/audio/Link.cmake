# The SDL_mixer backend is tested here on SDL's dummy audio driver when it is built.
if(TARGET qm_backend_sdl)
  target_link_libraries(${exe} PRIVATE qm_backend_sdl)
  target_compile_definitions(${exe} PRIVATE QM_HAVE_SDL_MIXER=1)
endif()
