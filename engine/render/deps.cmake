# Rendering: SDL2 for the window and the renderer, SDL2_image for PNG/JPEG/SVG decoding, zlib for
# writing PNG screenshots.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(engine_render PRIVATE SDL2::SDL2 SDL2_image::SDL2_image ZLIB::ZLIB)
