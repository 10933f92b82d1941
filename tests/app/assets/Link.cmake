# Broken assets played through the real programs: the scenario command, and the game in its
# window under Xvfb.
add_dependencies(${exe} quillmoor-scenario)
if(TARGET quillmoor)
  add_dependencies(${exe} quillmoor)
  target_compile_definitions(${exe} PRIVATE QM_GAME_EXE="$<TARGET_FILE:quillmoor>")
else()
  target_compile_definitions(${exe} PRIVATE QM_GAME_EXE="")
endif()
