# The game's sounds are rendered at build time by tools/synth; the game reads them from the build
# tree unless the setting "audio.soundsDir" names another folder.
if(TARGET pawbolt_sounds)
  add_dependencies(pawbolt_game pawbolt_sounds)
  target_compile_definitions(pawbolt_game PRIVATE PAWBOLT_SOUNDS_DIR="${PAWBOLT_SOUNDS_DIR}")
endif()
