#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/pickups/PickUpValue.h"
#include "game/world/IRecyclable.h"

#include <cstdint>
#include <string_view>

namespace engine {
class Animator;
class Collider2D;
} // namespace engine

class CharacterController;

/// Every collectable of the run: it appears, may be pulled by the magnet, is collected through the
/// hero's picker (or his upper body), flies into his mouth or pops, and is hidden. The collect
/// clips of its animator call the steps StartMoving, Eated, HideObject, PlayParticles,
/// PlayPickUpSound and DoTheBlob by name.
class PickUp final : public engine::Component, public IRecyclable {
public:
    // Set on the template.
    PickUpValue Type = PickUpValue::SmallValue;
    /// The trigger through which it is touched; off once touched by the hero or collected.
    engine::Ref<engine::Collider2D> PickCollider;
    /// The magnet pull constant: a step moves it Speed / distance x the step's seconds.
    float Speed = 15.0f;
    bool Magnitable = true;
    engine::Ref<engine::Animator> _animator;
    /// The range of colours of the particles shown when it is collected.
    engine::Color _minColor = engine::Color::white();
    engine::Color _maxColor = engine::Color::white();

    /// The collect trigger and the sound of a value; empty for a value outside the table.
    static std::string_view CollectTrigger(PickUpValue type);
    static std::string_view PickUpSound(PickUpValue type);

    PickUp();

    PickUpValue GetPickUpType() const { return Type; }
    /// The appear animation, played by the spawn point right after a late spawn.
    void PlayAppearAnimation();
    /// Collects it: the collect clip of its value takes over from here. The hero's controller may
    /// be null (then it does not fly anywhere).
    void AnimatePickUp(CharacterController* charController);
    /// True once AnimatePickUp ran: the sensors never collect a pick-up twice.
    bool IsCollected() const { return _collected; }
    bool IsEating() const { return _eating; }
    /// The hero's picker began to touch it in the current physics step (Time::fixedStepCount());
    /// in that step the picker decides whether it is taken, not the upper body.
    void MarkTouchedByPicker(std::int64_t step) { _pickerTouchStep = step; }
    bool TouchedByPickerInStep(std::int64_t step) const { return _pickerTouchStep == step; }

    // The steps of the collect sequence, called by the collect clips.
    void StartMoving();
    void Eated() { _eating = false; }
    void HideObject();
    void PlayParticles();
    void PlayPickUpSound();
    void DoTheBlob();

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    /// Back to a pick-up never touched.
    void Recycle() override;

private:
    engine::Routine MoveToZezudMouth();
    engine::Routine Blob();
    void DisablePickCollider();

    engine::Ref<CharacterController> _charController;
    bool _eating = false;
    bool _collected = false;
    std::int64_t _pickerTouchStep = -1;
};
