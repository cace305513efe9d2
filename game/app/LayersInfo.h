/*
 * Pairs layer numbers, which name a single layer, with one-bit masks derived from them, so
 * changing a number moves its mask as well.
 */
#pragma once

/// The physics layer numbers of the game's scene objects, and a mask with exactly each one's bit.
struct LayersInfo {
    // These are bit positions, not masks: 8 used as a mask would be bit 3, so layer 3 instead of
    // layer 8. Each number must be unique, or two layers would share a bit.
    static constexpr int WhatIsGround = 8;
    static constexpr int WhatIsPlayer = 9;
    static constexpr int WhatIsSpawnTrigger = 10;
    static constexpr int WhatIsObsticle = 11;
    static constexpr int WhatIsPickUp = 12;
    static constexpr int WhatIsSpawnPoint = 13;
    static constexpr int WhatIsMagnet = 14;
    static constexpr int WhatIsActionTrigger = 15;
    static constexpr int WhatIsAction = 16;
    static constexpr int WhatIsOutOfBounds = 17;
    static constexpr int WhatIsHiddenObsticle = 18;
    static constexpr int WhatIsPlatformEffector = 20;
    static constexpr int WhatIsTruck = 23;

    // 1 << 8 gives 256 and 1 << 9 gives 512; joined with | they make 768, which covers ground and
    // player.
    static constexpr int GroundMask = 1 << WhatIsGround;
    static constexpr int PlayerMask = 1 << WhatIsPlayer;
    static constexpr int SpawnTriggerMask = 1 << WhatIsSpawnTrigger;
    static constexpr int ObsticleMask = 1 << WhatIsObsticle;
    static constexpr int PickUpMask = 1 << WhatIsPickUp;
    static constexpr int SpawnPointMask = 1 << WhatIsSpawnPoint;
    static constexpr int MagnetMask = 1 << WhatIsMagnet;
    static constexpr int ActionTriggerMask = 1 << WhatIsActionTrigger;
    static constexpr int ActionMask = 1 << WhatIsAction;
    static constexpr int OutOfBoundsMask = 1 << WhatIsOutOfBounds;
    static constexpr int HiddenObsticleMask = 1 << WhatIsHiddenObsticle;
    static constexpr int PlatformEffectorMask = 1 << WhatIsPlatformEffector;
    static constexpr int TruckMask = 1 << WhatIsTruck;
};
