#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Shows a sprite in its rectangle, tinted by its colour. Simple stretches the sprite over the
/// rectangle (keeping its aspect inside it when preserveAspect is on); Sliced keeps the sprite's
/// borders at their size and stretches the middle (panels and buttons); Filled shows the first
/// fillAmount (0..1) of it from the left (bars). Without a sprite it fills the rectangle with
/// its colour.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };

    const Sprite& sprite() const { return _sprite; }
    void SetSprite(Sprite sprite) { _sprite = std::move(sprite); }
    Type type() const { return _type; }
    void SetType(Type type) { _type = type; }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool value) { _preserveAspect = value; }
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    /// Sizes the rectangle to the sprite's natural size (100 canvas units per world unit of the
    /// sprite, so a sprite at 100 pixels per unit keeps its pixel size).
    void SetNativeSize();

    void OnDraw(float alpha) override;

private:
    Sprite _sprite;
    Type _type = Type::Simple;
    bool _preserveAspect = false;
    float _fillAmount = 1.0f;
};

} // namespace engine
