# The flag checks as a library, and the game itself for its exit statuses.
if(TARGET quillmoor)
  add_dependencies(${exe} quillmoor)
  target_link_libraries(${exe} PRIVATE qm_game_flags)
  target_compile_definitions(${exe} PRIVATE QM_GAME_EXE="$<TARGET_FILE:quillmoor>")
else()
  target_compile_definitions(${exe} PRIVATE QM_GAME_EXE="")
endif()
