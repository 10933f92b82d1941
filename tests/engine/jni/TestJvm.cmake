# A JVM for test programs: the stand-in Android classes compiled with javac, the helper that
# starts the JVM once per process, and libjvm. A test folder's Link.cmake includes this file and
# calls qm_use_test_jvm(${exe}); without a JDK it does nothing and QM_HAVE_TEST_JVM stays unset.
include_guard(GLOBAL)

set(QM_TEST_JVM_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QM_TEST_JAVA_CLASSES ${PROJECT_BINARY_DIR}/tests/java-classes)

function(qm_use_test_jvm exe)
  if(NOT TARGET qm_backend_jni)
    message(STATUS "${exe}: no JNI bridge, its JVM tests are skipped")
    return()
  endif()
  if(NOT TARGET qm_test_java_classes)
    find_package(Java COMPONENTS Development)
    if(NOT Java_JAVAC_EXECUTABLE)
      message(STATUS "${exe}: no javac, its JVM tests are skipped")
      return()
    endif()
    file(GLOB_RECURSE javaSources CONFIGURE_DEPENDS ${QM_TEST_JVM_DIR}/java/*.java)
    add_custom_command(
      OUTPUT ${QM_TEST_JAVA_CLASSES}.stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${QM_TEST_JAVA_CLASSES}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_TEST_JAVA_CLASSES}
      COMMAND ${Java_JAVAC_EXECUTABLE} --release 11 -encoding UTF-8 -Xlint:all -d ${QM_TEST_JAVA_CLASSES} ${javaSources}
      COMMAND ${CMAKE_COMMAND} -E touch ${QM_TEST_JAVA_CLASSES}.stamp
      DEPENDS ${javaSources}
      COMMENT "Compiling the stand-in Java classes for the JVM tests"
      VERBATIM)
    add_custom_target(qm_test_java_classes DEPENDS ${QM_TEST_JAVA_CLASSES}.stamp)
  endif()
  target_sources(${exe} PRIVATE ${QM_TEST_JVM_DIR}/TestJvm.cpp)
  target_link_libraries(${exe} PRIVATE qm_backend_jni ${QM_JNI_LIBRARIES})
  target_compile_definitions(${exe} PRIVATE QM_HAVE_TEST_JVM=1 QM_TEST_JAVA_CLASSES="${QM_TEST_JAVA_CLASSES}")
  set_property(TARGET ${exe} APPEND PROPERTY BUILD_RPATH ${QM_JVM_LIBRARY_DIR})
  add_dependencies(${exe} qm_test_java_classes)
endfunction()
