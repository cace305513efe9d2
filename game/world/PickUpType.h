#pragma once

#include <optional>
#include <string_view>

/// What a spawn point asks the pick-up factory for. The numbers are stored in pattern data, gaps
/// included; a value without a template gives nothing.
enum class PickUpType : int {
    RandomBoost = 0,
    Boost = 1,
    Brocoly = 2,
    Magnet = 3,
    Shield = 4,
    RocketBoost = 5,
    GoldenFishCracker = 6,
    BlueFishCracker = 7,
    RedFishCracker = 8,
    PurpleFishCracker = 9,
    RandomFishCracker = 10,
    OrangeRound = 50,
    GreenSquare = 51,
    BlueSquare = 52,
    PinkArrow = 53,
    GoldenStar = 54,
    Coin = 100,
    BigCoin = 101,
};

std::string_view PickUpTypeName(PickUpType type);
std::optional<PickUpType> PickUpTypeFromName(std::string_view name);
