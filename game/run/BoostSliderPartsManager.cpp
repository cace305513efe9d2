#include "game/run/BoostSliderPartsManager.h"

#include "game/run/BoostSliderPrt.h"

namespace {
constexpr float kFillTime = 0.3f;
constexpr float kUnfillTime = 1.0f;
} // namespace

void BoostSliderPartsManager::AddNewPart(BoostSliderPrt& part) { _activeParts.emplace_back(&part); }

void BoostSliderPartsManager::Fill() {
    // While draining nothing fills; with every part taken (a sixth arrival while the fifth is
    // still filling) the fifth goes on filling and starts the boost as usual.
    const int count = static_cast<int>(_activeParts.size());
    if (_draining || _lastFilledObj < 0 || _lastFilledObj >= count)
        return;
    if (_currentPart) {
        _currentPart->OnFillEnded.Remove(this, &BoostSliderPartsManager::FillEnded);
        _currentPart->Fill();
    }
    _currentPart = _activeParts[static_cast<std::size_t>(_lastFilledObj)];
    if (_currentPart) {
        _currentPart->OnFillEnded.Add(this, &BoostSliderPartsManager::FillEnded);
        _currentPart->StartFill(kFillTime);
    }
    _lastFilledObj += 1;
}

void BoostSliderPartsManager::FillEnded() {
    const int count = static_cast<int>(_activeParts.size());
    if (_lastFilledObj != count || count == 0)
        return;
    if (_currentPart)
        _currentPart->OnFillEnded.Remove(this, &BoostSliderPartsManager::FillEnded);
    _draining = true;
    BoostStarted.Invoke();
    _lastFilledObj = count - 1;
    UnfillSliderPart();
}

void BoostSliderPartsManager::UnfillSliderPart() {
    if (_currentPart)
        _currentPart->OnUnfillEnded.Remove(this, &BoostSliderPartsManager::UnfillSliderPart);
    if (_lastFilledObj < 0) {
        _currentPart = {};
        _lastFilledObj = 0;
        _draining = false;
        BoostEnded.Invoke();
        return;
    }
    _currentPart = _activeParts[static_cast<std::size_t>(_lastFilledObj)];
    _lastFilledObj -= 1;
    if (!_currentPart) {
        UnfillSliderPart(); // a part that is gone drains at once
        return;
    }
    _currentPart->OnUnfillEnded.Add(this, &BoostSliderPartsManager::UnfillSliderPart);
    _currentPart->StartUnfill(kUnfillTime);
}

void BoostSliderPartsManager::FastUnfillAll() {
    // The routines stop too: a drain or fill left running would go on counting an emptied meter
    // and end a boost that is already over.
    if (_currentPart) {
        _currentPart->OnFillEnded.Remove(this, &BoostSliderPartsManager::FillEnded);
        _currentPart->OnUnfillEnded.Remove(this, &BoostSliderPartsManager::UnfillSliderPart);
    }
    for (const auto& part : _activeParts)
        if (part) {
            part->StopAllRoutines();
            part->FastUnfill();
        }
    _lastFilledObj = 0;
    _currentPart = {};
    _draining = false;
}
