# The synthesiser's library is tested directly; the command itself for its exit status.
target_link_libraries(${exe} PRIVATE qm_synth)
add_dependencies(${exe} quillmoor-synth)
target_compile_definitions(${exe} PRIVATE QM_SYNTH_EXE="$<TARGET_FILE:quillmoor-synth>")
