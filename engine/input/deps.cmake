# Input: SDL2 events (keyboard, mouse, touch, game controllers).
find_package(SDL2 REQUIRED)
target_link_libraries(engine_input PRIVATE SDL2::SDL2)
