# The services' Android calls are checked inside a real JVM against the stand-in classes, and
# the desktop share's capture writes a real PNG through SDL_image.
if(TARGET qm_backend_jni)
  include(${PROJECT_SOURCE_DIR}/tests/engine/jni/TestJvm.cmake)
  qm_use_test_jvm(${exe})
endif()
if(TARGET PkgConfig::SDL2)
  target_link_libraries(${exe} PRIVATE PkgConfig::SDL2)
  target_compile_definitions(${exe} PRIVATE QM_HAVE_SDL_IMAGE=1)
endif()
