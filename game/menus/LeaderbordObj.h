#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/player/LeaderBordData.h"

#include <cstdint>

namespace engine {
class Animator;
class GameObject;
class Image;
struct Sprite;
class Text;
} // namespace engine

class LeaderbordSparkles;

/// One row of the leaderboard: the place (a medal for the first three, digits below), the name,
/// the score and the hero in the player's skin; the player's own row has its highlight on. The
/// row pops in with its animator's trigger "show".
class LeaderbordObj final : public engine::Component {
public:
    /// Characters of a name that fit its column at the template's letter size, and the smallest
    /// letter size a longer name gets.
    static constexpr int NAME_FITS = 20;
    static constexpr int MIN_NAME_SIZE = 28;

    // Set in the scene (the row template): medals, picture and highlight start off.
    engine::Ref<engine::GameObject> _firstPlace;
    engine::Ref<engine::Image> _secondPlace;
    engine::Ref<engine::Image> _thirdPlace;
    engine::Ref<engine::Image> _zezudImage;
    engine::Ref<engine::Image> _playerBg;
    engine::Ref<engine::Text> _rank;
    engine::Ref<engine::Text> _name;
    engine::Ref<engine::Text> _score;
    engine::Ref<LeaderbordSparkles> _firstPlaceParticles;
    engine::Ref<engine::Animator> _animator;

    /// Shows the entry at its place; `image` is the skin's picture (nullptr: none, the picture
    /// stays off).
    void LoadData(const LeaderBordData& data, std::int64_t rank, const engine::Sprite* image);
    /// Pops the row in.
    void Animate();
    /// Marks the row as the player's own.
    void SwitchPlayerBackground();
};
