// Names of the track's enumerations, as pattern files, messages and reports write them.
#include "game/world/MovementType.h"
#include "game/world/PatternDifficulty.h"
#include "game/world/PickUpType.h"
#include "game/world/PlatformType.h"

#include <array>
#include <utility>

namespace {

// Searches the table from the top and returns the first row's name. A value without a row gives
// "?", which is no row's name, so it does not convert back. The returned view points at a string
// literal and stays valid for the whole run.
template <class E, std::size_t N>
std::string_view NameOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [e, name] : table)
        if (e == value)
            return name;
    return "?";
}

// The reverse search. The match is exact, including case: "easy" does not find "Easy" and gives
// nullopt.
template <class E, std::size_t N>
std::optional<E> ValueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view name) {
    for (const auto& [e, n] : table)
        if (n == name)
            return e;
    return std::nullopt;
}

using D = PatternDifficulty;
// The array size must equal the number of rows. Too many rows do not compile, but too few leave
// value-initialised pairs at the end, whose empty name ValueOf would match for an empty string.
constexpr std::array<std::pair<D, std::string_view>, 5> kDifficulties{{
    {D::Easy, "Easy"},
    {D::Medium, "Medium"},
    {D::Hard, "Hard"},
    {D::MediumEasy, "MediumEasy"},
    {D::Reward, "Reward"},
}};

using P = PlatformType;
// A new enumerator needs a row here and a larger size, or its name comes out as "?".
constexpr std::array<std::pair<P, std::string_view>, 8> kPlatforms{{
    {P::SingleStaticPlatform, "SingleStaticPlatform"},
    {P::DoubleStaticPlatform, "DoubleStaticPlatform"},
    {P::TripleStaticPlatform, "TripleStaticPlatform"},
    {P::SingleMovingPlatform, "SingleMovingPlatform"},
    {P::DoubleMovingPlatform, "DoubleMovingPlatform"},
    {P::TripleMovingPlatform, "TripleMovingPlatform"},
    {P::MovingWithPlayerPlatform, "MovingWithPlayerPlatform"},
    {P::FallingPlatform, "FallingPlatform"},
}};

using M = MovementType;
constexpr std::array<std::pair<M, std::string_view>, 2> kMovements{
    {{M::Loop, "Loop"}, {M::OneTime, "OneTime"}}};

using K = PickUpType;
// The text must stay as the pattern files spell it: "Brocoly" is found, "Broccoli" gives nullopt.
constexpr std::array<std::pair<K, std::string_view>, 18> kPickUps{{
    {K::RandomBoost, "RandomBoost"},
    {K::Boost, "Boost"},
    {K::Brocoly, "Brocoly"},
    {K::Magnet, "Magnet"},
    {K::Shield, "Shield"},
    {K::RocketBoost, "RocketBoost"},
    {K::GoldenFishCracker, "GoldenFishCracker"},
    {K::BlueFishCracker, "BlueFishCracker"},
    {K::RedFishCracker, "RedFishCracker"},
    {K::PurpleFishCracker, "PurpleFishCracker"},
    {K::RandomFishCracker, "RandomFishCracker"},
    {K::OrangeRound, "OrangeRound"},
    {K::GreenSquare, "GreenSquare"},
    {K::BlueSquare, "BlueSquare"},
    {K::PinkArrow, "PinkArrow"},
    {K::GoldenStar, "GoldenStar"},
    {K::Coin, "Coin"},
    {K::BigCoin, "BigCoin"},
}};

} // namespace

// Each pair of functions below shares one table, so a name written by the first is read back by
// the second.
std::string_view PatternDifficultyName(PatternDifficulty d) { return NameOf(kDifficulties, d); }
std::optional<PatternDifficulty> PatternDifficultyFromName(std::string_view n) {
    return ValueOf(kDifficulties, n);
}
std::string_view PlatformTypeName(PlatformType t) { return NameOf(kPlatforms, t); }
std::optional<PlatformType> PlatformTypeFromName(std::string_view n) { return ValueOf(kPlatforms, n); }
std::string_view MovementTypeName(MovementType t) { return NameOf(kMovements, t); }
std::optional<MovementType> MovementTypeFromName(std::string_view n) { return ValueOf(kMovements, n); }
std::string_view PickUpTypeName(PickUpType t) { return NameOf(kPickUps, t); }
std::optional<PickUpType> PickUpTypeFromName(std::string_view n) { return ValueOf(kPickUps, n); }
