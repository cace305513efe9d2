#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

/// Shows a whole texture (or the part uvRect picks, in 0..1 fractions from the top left) in its
/// rectangle: downloaded icons and generated pictures. Without a texture nothing is drawn.
class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    Rect uvRect() const { return _uv; }
    void SetUvRect(Rect uv) { _uv = uv; }

    void OnDraw(float alpha) override;

private:
    std::shared_ptr<Texture> _texture;
    Rect _uv{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace engine
