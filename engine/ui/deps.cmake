# The interface draws through engine_render and takes pointer input from engine_input; text comes
# from SDL2_ttf.
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
target_link_libraries(engine_ui PUBLIC engine_render engine_input PRIVATE SDL2::SDL2 SDL2_ttf::SDL2_ttf)
