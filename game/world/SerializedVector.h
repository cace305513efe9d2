#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

/// A 2D point as the authoring records store it ({"x": .., "y": ..}).
struct SerializedVector2 {
    float x = 0.0f;
    float y = 0.0f;

    SerializedVector2() = default;
    SerializedVector2(float x_, float y_) : x(x_), y(y_) {}
    SerializedVector2(engine::Vector2 v) : x(v.x), y(v.y) {}
    operator engine::Vector2() const { return {x, y}; }
    bool operator==(const SerializedVector2&) const = default;

    template <class V> void VisitFields(V& v) {
        v("x", x);
        v("y", y);
    }
};

/// A 3D point as the authoring records store it ({"x": .., "y": .., "z": ..}).
struct SerializedVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    SerializedVector3() = default;
    SerializedVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    SerializedVector3(engine::Vector3 v) : x(v.x), y(v.y), z(v.z) {}
    operator engine::Vector3() const { return {x, y, z}; }
    bool operator==(const SerializedVector3&) const = default;

    template <class V> void VisitFields(V& v) {
        v("x", x);
        v("y", y);
        v("z", z);
    }
};
