# Renders assets/Sounds/<Name>.score.json into ${QM_ASSETS_DIR}/Sounds/<Name>.wav with the
# build's own synthesiser; the WAV files are build products and never live in git.
file(GLOB QM_SOUND_SCORES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Sounds/*.score.json)
set(QM_SOUND_OUTPUTS)
foreach(score IN LISTS QM_SOUND_SCORES)
  get_filename_component(name ${score} NAME)
  string(REGEX REPLACE "\\.score\\.json$" ".wav" wav ${name})
  list(APPEND QM_SOUND_OUTPUTS ${QM_ASSETS_DIR}/Sounds/${wav})
endforeach()
if(QM_SOUND_SCORES AND TARGET quillmoor-synth)
  # One run for all scores: starting the tool once is cheaper than once per file.
  add_custom_command(OUTPUT ${QM_SOUND_OUTPUTS}
    COMMAND $<TARGET_FILE:quillmoor-synth> --out-dir ${QM_ASSETS_DIR}/Sounds ${QM_SOUND_SCORES}
    DEPENDS quillmoor-synth ${QM_SOUND_SCORES}
    COMMENT "Rendering the game's sounds"
    VERBATIM)
  add_custom_target(qm_sounds ALL DEPENDS ${QM_SOUND_OUTPUTS})
  add_dependencies(qm_assets qm_sounds)
endif()
