/*
 * Fills one leaderboard row from an entry and its rank, and pops it in when Animate is called.
 * LoadData turns the medal or the digits on but never off, so it expects a fresh row from the
 * template rather than one that already showed another rank. Scene parts that are not set are
 * skipped.
 */
#include "game/menus/LeaderbordObj.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/LeaderbordSparkles.h"

#include <algorithm>
#include <string>

void LeaderbordObj::LoadData(const LeaderBordData& data, std::int64_t rank, const engine::Sprite* image) {
    if (rank == 1) {
        if (_firstPlace)
            _firstPlace->SetActive(true);
        if (_firstPlaceParticles)
            _firstPlaceParticles->Play();
    } else if (rank == 2) {
        if (_secondPlace)
            _secondPlace->SetEnabled(true);
    } else if (rank == 3) {
        if (_thirdPlace)
            _thirdPlace->SetEnabled(true);
    } else if (_rank) {
        _rank->SetText(std::to_string(rank));
        _rank->SetEnabled(true);
    }
    if (_name) {
        // Names run up to 32 characters; the longer ones get smaller letters so that they stay
        // in their column, clear of the score.
        const int size = _name->fontSize();
        const auto length = static_cast<int>(data.UserName.size());
        // With letters of size 40, a length of 25 gives 40 * 20 / 25 = 32, while 32 gives 25 and
        // is raised to 28. Multiplying first keeps the integer division from dropping to 0.
        if (length > NAME_FITS)
            _name->SetFontSize(std::max(MIN_NAME_SIZE, size * NAME_FITS / length));
        _name->SetText(data.UserName);
    }
    if (_score)
        _score->SetText(std::to_string(data.HighScore));
    if (_zezudImage) {
        if (image != nullptr)
            _zezudImage->SetSprite(*image);
        _zezudImage->SetEnabled(image != nullptr);
    }
}

void LeaderbordObj::Animate() {
    if (_animator)
        _animator->SetTrigger("show");
}

void LeaderbordObj::SwitchPlayerBackground() {
    if (_playerBg)
        _playerBg->SetEnabled(true);
}
