#include "game/menus/MoreGamesScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"

namespace {
engine::Vector3 MoveTowards(engine::Vector3 from, engine::Vector3 to, float step) {
    const engine::Vector3 d = to - from;
    const float length = d.magnitude();
    if (length <= step || length == 0.0f)
        return to;
    return from + d * (step / length);
}
} // namespace

void MoreGamesScreen::HideMoreGames(bool) {
    for (const auto& item : gamesItems)
        if (item)
            item->SetLocalScale({0.0f, 0.0f, 0.0f});
}

void MoreGamesScreen::SwitchScreen() {
    _state = !_state;
    if (_moreGamesScreen)
        _moreGamesScreen->SetEnabled(_state);
    if (_emptyNotice)
        _emptyNotice->SetActive(_state && gamesItems.empty());
    if (_state) {
        HideMoreGames(true);
        _animating = true;
        StartRoutine(AnimateItems());
    } else {
        StopAllCoroutinesAndHideItems();
    }
}

void MoreGamesScreen::StopAllCoroutinesAndHideItems() {
    StopAllRoutines();
    _animating = false;
    HideMoreGames(true);
}

engine::Routine MoreGamesScreen::AnimateItems() {
    for (int i = static_cast<int>(gamesItems.size()) - 1; i >= 0; --i) {
        StartRoutine(AnimateItem(gamesItems[static_cast<std::size_t>(i)]));
        if (i % 2 == 0)
            Zorv::Audio::SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::PopUp);
        co_await engine::WaitForSeconds{POP_GAP};
    }
    _animating = false;
}

engine::Routine MoreGamesScreen::AnimateItem(engine::Ref<engine::Transform> item) {
    const engine::Vector3 one{1.0f, 1.0f, 1.0f};
    for (const engine::Vector3 target : {_topItemScale, one}) {
        while (item && item->localScale() != target) {
            co_await engine::NextFrame{};
            if (item)
                item->SetLocalScale(
                    MoveTowards(item->localScale(), target, POP_SPEED * engine::Time::deltaTime()));
        }
    }
}
