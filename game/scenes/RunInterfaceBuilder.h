#pragma once

namespace engine {
class Transform;
}

class InitManager;
class UIController;

/// The run's interface canvas: the heads-up display (hearts, score, run coins, boost meter,
/// pause button), the countdown, the tutorial hints, the foreground strip, and the pause menu,
/// save-me offer, result screen and leave pop-up. The save-me hero stage rides on the camera.
UIController* BuildRunInterface(InitManager& intro, engine::Transform& camera);
