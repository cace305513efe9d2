#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Makes the solid colliders of its object one-way platforms whose surface is their upper side
/// (a 180 degree arc around the object's up axis). A contact whose other shape starts below the
/// platform's top, as when a body jumps up through it, is disabled for as long as it lasts: it
/// pushes nothing and its Collision2D reports enabled() false. A body that comes down onto the top
/// collides normally (enabled() true).
class PlatformEffector2D final : public Component {
public:
    bool useOneWay() const { return _useOneWay; }
    void SetUseOneWay(bool oneWay) { _useOneWay = oneWay; }

private:
    bool _useOneWay = true;
};

} // namespace engine
