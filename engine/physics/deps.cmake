# 2D physics on Box2D 2.4 (Debian libbox2d-dev). Only engine/physics sees its headers.
find_package(box2d REQUIRED)
target_link_libraries(engine_physics PRIVATE box2d::box2d)
