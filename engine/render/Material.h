#pragma once

#include "engine/core/Color.h"

#include <string>
#include <utility>

namespace engine {

/// A colour shared by every renderer that uses it: changing it tints them all at once (a hero
/// drawn from many sprites blinks as one). A renderer's drawn colour is its own colour times its
/// material's colour. Shared through std::shared_ptr.
class Material : public ColorTarget {
public:
    explicit Material(std::string name = "Material", Color color = Color::white())
        : _name(std::move(name)), _color(color) {}

    const std::string& name() const { return _name; }
    Color color() const { return _color; }
    void SetColor(Color color) override { _color = color; }
    Color GetColor() const override { return _color; }

private:
    std::string _name;
    Color _color;
};

} // namespace engine
