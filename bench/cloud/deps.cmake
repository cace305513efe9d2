# The embedded cloud's start-up: the game's adapter over the server library, in-process.
target_link_libraries(bench_cloud PRIVATE pawbolt_game pawbolt_server)
target_compile_definitions(bench_cloud PRIVATE PAWBOLT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
