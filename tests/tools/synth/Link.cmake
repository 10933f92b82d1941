# The synthesiser's library is tested directly, the command for its exit status, and the built
# files through SDL_mixer when SDL is part of the build.
target_link_libraries(${exe} PRIVATE qm_synth)
add_dependencies(${exe} quillmoor-synth)
target_compile_definitions(${exe} PRIVATE QM_SYNTH_EXE="$<TARGET_FILE:quillmoor-synth>")
if(TARGET PkgConfig::SDL2)
  target_link_libraries(${exe} PRIVATE PkgConfig::SDL2)
else()
  target_compile_definitions(${exe} PRIVATE QM_NO_SDL_MIXER=1)
endif()
