#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Clips what its object's subtree draws to its RectTransform's screen box, and ignores pointer
/// hits outside it (a scroll view's viewport).
class RectMask2D final : public Component {};

} // namespace engine
