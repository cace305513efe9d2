/*
 * Gives the sound effects compile-time names, so that a misspelt constant fails to build where a
 * misspelt string would only show when the game runs. The class holds no state and needs no
 * set-up. Each view refers to a string literal, which lives as long as the program, so callers may
 * keep it without copying.
 */
#pragma once

#include <string_view>

namespace PawBolt::Sounds {

/// The names of the game's sound effects.
class SFXSounds {
public:
    static constexpr std::string_view Click = "Click";
    static constexpr std::string_view BackClick = "BackClick";
    static constexpr std::string_view PopUp = "PopUp";
    static constexpr std::string_view TruckRiding = "TruckRiding";
    static constexpr std::string_view SmallCrackerSound = "SmallCrackerSound";
    static constexpr std::string_view MediumCrackerSound = "MediumCrackerSound";
    static constexpr std::string_view LargeCrackerSound = "LargeCrackerSound";
    static constexpr std::string_view HugeCrackerSound = "HugeCrackerSound";
    static constexpr std::string_view CoinCollect = "CoinCollect";
    static constexpr std::string_view BoostPicked = "BoostPicked";
    static constexpr std::string_view BoostAdded = "BoostAdded";
    static constexpr std::string_view BoostActive = "BoostActive";
    static constexpr std::string_view MagnetActivation = "MagnetActivation";
    static constexpr std::string_view MagnetActive = "MagnetActive";
    static constexpr std::string_view ShieldPicked = "ShieldPicked";
    static constexpr std::string_view ObstacleDestroyed = "ObstacleDestroyed";
    static constexpr std::string_view ZezudHitted = "ZezudHitted";
    static constexpr std::string_view ZezudFall = "ZezudFall";
    static constexpr std::string_view ZezudJump = "ZezudJump";
    static constexpr std::string_view ZezudSlide = "ZezudSlide";
    static constexpr std::string_view ZezudPurr = "ZezudPurr";
    static constexpr std::string_view MainMenuSwipe = "MainMenuSwipe";
    // The text is "Toggle", not "ButtonToggle"; in the other entries identifier and text are the
    // same, so neither can be derived from the other by rule.
    static constexpr std::string_view ButtonToggle = "Toggle";
    static constexpr std::string_view CoinsBought = "CoinsBought";
};

} // namespace PawBolt::Sounds
