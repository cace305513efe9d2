# The game's sounds are rendered at build time by tools/synth into the build tree's generated/
# folder (installed with the game); the setting "audio.soundsDir" may name another folder.
if(TARGET pawbolt_sounds)
  add_dependencies(pawbolt_game pawbolt_sounds)
endif()
