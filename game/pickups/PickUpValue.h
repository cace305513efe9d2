#pragma once

/// What a collected pick-up is worth; every pick-up template carries one.
enum class PickUpValue : int {
    SmallValue = 0,
    MediumValue = 1,
    LargeValue = 2,
    HugeValue = 3,
    BoostValue = 4,
    MagnetValue = 5,
    CoinValue = 6,
    ShieldValue = 7,
};
