# The JNI bridge's tests run inside a real JVM with stand-in Android classes.
include(${CMAKE_CURRENT_LIST_DIR}/TestJvm.cmake)
qm_use_test_jvm(${exe})
