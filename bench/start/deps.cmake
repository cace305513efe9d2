# The start-up benchmarks time the game program itself, from its process start to its exit.
add_dependencies(bench_start pawbolt)
target_compile_definitions(bench_start PRIVATE PAWBOLT_GAME_BINARY="$<TARGET_FILE:pawbolt>")
