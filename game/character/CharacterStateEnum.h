#pragma once

/// The requests that change the hero's state; the numbers are also what the run scene's controls
/// send (1 jump, 2 crouch on press and off on release).
enum class CharacterStateEnum : int {
    Runing = 0,
    Jumped = 1,
    CrouchOn = 2,
    Boosted = 3,
    CanBeHitted = 4,
    HasShield = 5,
    StopedMoving = 6,
    Hitted = 7,
    Dead = 8,
    CharacterSaved = 9,
    Crouching = 10,
};
