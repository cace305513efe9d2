#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

/// The score label of the run.
class Score final : public engine::Component {
public:
    engine::Ref<engine::Text> ScoreText; // set in the scene

    /// Shows the value in decimal digits; a whole number shows no fraction.
    void SetScore(double currentScore);
};
