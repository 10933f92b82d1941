# Project-wide warning set; CI turns them into errors.
add_library(qm_warnings INTERFACE)
target_compile_options(qm_warnings INTERFACE -Wall -Wextra -Wshadow -Wpedantic)
# GCC 12 at -O3 reports string concatenations as overlapping copies (a known false positive,
# GCC bug 105651); it would make every release build fail under -Werror.
target_compile_options(qm_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(QM_WERROR)
  target_compile_options(qm_warnings INTERFACE -Werror)
endif()
# The sanitizers' instrumentation makes GCC see uninitialised reads inside std::variant and
# std::optional that cannot happen; the sanitizer run itself checks real ones at run time.
if(QM_SANITIZE)
  target_compile_options(qm_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
endif()
