# The art tests rasterise the SVG sprites through SDL_image, as the game does; without SDL they
# are left out. qm_artsheet renders contact sheets of the sprites for looking at them.
if(TARGET PkgConfig::SDL2)
  target_link_libraries(${exe} PRIVATE PkgConfig::SDL2)
  add_executable(qm_artsheet ${CMAKE_CURRENT_LIST_DIR}/ContactSheet.cpp)
  target_link_libraries(qm_artsheet PRIVATE PkgConfig::SDL2 qm_warnings)
else()
  target_compile_definitions(${exe} PRIVATE QM_NO_SDL_IMAGE=1)
endif()
target_link_libraries(${exe} PRIVATE nlohmann_json::nlohmann_json)
