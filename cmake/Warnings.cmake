# Project-wide warning set; CI turns them into errors.
add_library(qm_warnings INTERFACE)
target_compile_options(qm_warnings INTERFACE -Wall -Wextra -Wshadow -Wpedantic)
if(QM_WERROR)
  target_compile_options(qm_warnings INTERFACE -Werror)
endif()
