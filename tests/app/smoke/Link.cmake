# The smoke test runs the real game under Xvfb and reads its screenshot back with SDL_image.
if(TARGET quillmoor)
  add_dependencies(${exe} quillmoor)
  target_compile_definitions(${exe} PRIVATE QM_GAME_EXE="$<TARGET_FILE:quillmoor>")
  target_link_libraries(${exe} PRIVATE PkgConfig::SDL2)
else()
  target_compile_definitions(${exe} PRIVATE QM_GAME_EXE="")
endif()
