# The embedded cloud (EmbeddedCloud) runs pawbolt-server's library inside the game; only the game
# links it, never the engine.
target_link_libraries(pawbolt_game PRIVATE pawbolt_server)
