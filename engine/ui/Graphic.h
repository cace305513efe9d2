#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Rect.h"

namespace engine {

class RectTransform;
class Texture;

/// Base of everything drawn on a canvas (Image, RawImage, Text). It fills its RectTransform's
/// rectangle, tinted by its colour times the alpha of the canvas groups above it and times the
/// state tint a Button sets on it. raycastTarget makes it catch pointer events (even where it is
/// transparent). Drawing happens in the render stage; subclasses implement OnDraw.
class Graphic : public Component, public ColorTarget {
public:
    Color color() const { return _color; }
    void SetColor(Color color) override { _color = color; }
    Color GetColor() const override { return _color; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    /// The colour a Button multiplies in for its state (white when untouched).
    Color stateTint() const { return _stateTint; }
    void SetStateTint(Color tint) { _stateTint = tint; }

    /// The object's RectTransform, or nullptr (then nothing is drawn or hit).
    RectTransform* rectTransform() const;

    /// Draws with `alpha` (the product of the canvas groups above) multiplied in.
    virtual void OnDraw(float alpha) = 0;
    /// Whether a screen point hits it (its rectangle by default).
    virtual bool Raycast(Vector2 screen) const;

protected:
    /// The colour to draw with: colour x state tint, alpha multiplied by `alpha`.
    Color DrawColor(float alpha) const;
    /// Draws a region of a texture (logical pixels) over a part of the rectangle given in the
    /// object's own coordinates, following the object's rotation and scale.
    void DrawRegion(Texture& texture, const Rect& source, const Rect& local, Color color) const;
    /// Screen pixels per local unit (for choosing raster sizes).
    float PixelsPerUnit() const;

private:
    Color _color = Color::white();
    Color _stateTint = Color::white();
    bool _raycastTarget = true;
};

} // namespace engine
