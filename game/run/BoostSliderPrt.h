#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class RectTransform;
}

/// One part of the boost meter. Its fill is the width of its mask: `_minMaskValue` when empty,
/// `_maxMaskValue` when full. Filling and draining are timed in real time.
class BoostSliderPrt final : public engine::Component {
public:
    // Set on the template.
    engine::Ref<engine::RectTransform> _mask;
    float _maxMaskValue = 100.0f;
    float _minMaskValue = 0.0f;

    engine::Event<> OnFillEnded;
    engine::Event<> OnUnfillEnded;

    BoostSliderPrt();

    /// Fills the part over `time` real seconds, then raises OnFillEnded.
    engine::RoutineHandle StartFill(float time);
    /// Empties the part over `time` seconds of unpaused real time, then raises OnUnfillEnded.
    engine::RoutineHandle StartUnfill(float time);
    /// Finishes filling at once: the fill routine stops and the part is full (no OnFillEnded).
    void Fill();
    /// Empties the part at once; a running routine goes on.
    void FastUnfill();

    float maskWidth() const;

private:
    engine::Routine FillBar(float time);
    engine::Routine UnfillBar(float time);
    void SetWidth(float width);

    engine::RoutineHandle _fill;
};
