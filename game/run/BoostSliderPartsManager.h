#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <vector>

class BoostSliderPrt;

/// Counts the boost meter's filled parts and sequences them: each arrival fills the next part
/// (finishing the one still filling), the fifth full part starts the boost, and then the parts
/// drain one after the other from the last to the first, after which the boost ends.
class BoostSliderPartsManager {
public:
    engine::Event<> BoostStarted;
    engine::Event<> BoostEnded;

    void AddNewPart(BoostSliderPrt& part);
    void Fill();
    void FillEnded();
    void UnfillSliderPart();
    /// Empties every part at once and starts counting again (the hero died).
    void FastUnfillAll();

    const std::vector<engine::Ref<BoostSliderPrt>>& activeParts() const { return _activeParts; }
    int lastFilledObj() const { return _lastFilledObj; }
    BoostSliderPrt* currentPart() const { return _currentPart.get(); }

private:
    std::vector<engine::Ref<BoostSliderPrt>> _activeParts;
    /// The next part to fill; while draining, the next part to drain (-1 after the first).
    int _lastFilledObj = 0;
    engine::Ref<BoostSliderPrt> _currentPart;
    bool _draining = false;
};
