# Renders assets/Sounds/<Name>.score.json with the build's own synthesiser: music loops into
# ${QM_ASSETS_DIR}/Sounds/<Name>.ogg (streamed as it plays), one-shot effects into <Name>.wav.
# They are build products and never live in git.
file(GLOB QM_SOUND_SCORES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Sounds/*.score.json)
set(QM_SOUND_OUTPUTS)
foreach(score IN LISTS QM_SOUND_SCORES)
  get_filename_component(name ${score} NAME)
  file(READ ${score} score_text)
  string(JSON loops ERROR_VARIABLE no_loop GET "${score_text}" loop)
  if(NOT no_loop AND loops)
    string(REGEX REPLACE "\\.score\\.json$" ".ogg" out ${name})
  else()
    string(REGEX REPLACE "\\.score\\.json$" ".wav" out ${name})
  endif()
  list(APPEND QM_SOUND_OUTPUTS ${QM_ASSETS_DIR}/Sounds/${out})
endforeach()
if(QM_SOUND_SCORES AND TARGET quillmoor-synth)
  # One run for all scores: the tool renders them on every core and prints each file's figures.
  add_custom_command(OUTPUT ${QM_SOUND_OUTPUTS}
    COMMAND $<TARGET_FILE:quillmoor-synth> --out-dir ${QM_ASSETS_DIR}/Sounds ${QM_SOUND_SCORES}
    DEPENDS quillmoor-synth ${QM_SOUND_SCORES}
    COMMENT "Rendering the game's sounds"
    VERBATIM)
  add_custom_target(qm_sounds ALL DEPENDS ${QM_SOUND_OUTPUTS})
  add_dependencies(qm_assets qm_sounds)
endif()
