/*
 * Turns the kind a spawn point asks for into a template, or null when there is nothing to spawn.
 * Single kinds are looked up in FixedPrefab, while random ones go through DrawNumber, and the
 * power-up choice also depends on the one given before. The pointers handed out lead into this
 * factory's own members, so they hold only while it lives and its cracker list is unchanged.
 */
#include "game/pickups/PickUpObjectFactory.h"

#include "engine/core/Random.h"

#include <algorithm>

namespace {

const engine::Prefab* OrNone(const engine::Prefab& prefab) { return prefab.build ? &prefab : nullptr; }

} // namespace

// Adds one because the engine's integer range leaves out its upper end, while a Draw includes it.
int PickUpObjectFactory::DrawFromEngine(int min, int max) { return engine::Random::Range(min, max + 1); }

const engine::Prefab* PickUpObjectFactory::GetSpawnObject(PickUpType type) {
    switch (type) {
    case PickUpType::RandomBoost:
        return RandomBooster();
    case PickUpType::RandomFishCracker: {
        if (RandomFishCracker.empty())
            return nullptr;
        const int last = static_cast<int>(RandomFishCracker.size()) - 1;
        // The clamp keeps the index inside the list even when a replaced DrawNumber answers
        // outside the bounds asked for.
        const int i = std::clamp(DrawNumber(0, last), 0, last);
        return OrNone(RandomFishCracker[static_cast<std::size_t>(i)]);
    }
    default:
        return FixedPrefab(type);
    }
}

const engine::Prefab* PickUpObjectFactory::FixedPrefab(PickUpType type) const {
    switch (type) {
    case PickUpType::Boost:
        return OrNone(Boost);
    case PickUpType::Brocoly:
        return OrNone(Brocoly);
    case PickUpType::Magnet:
        return OrNone(Magnet);
    case PickUpType::Shield:
        return OrNone(Shield);
    case PickUpType::GoldenFishCracker:
        return OrNone(GoldenFish);
    case PickUpType::BlueFishCracker:
        return OrNone(BlueFish);
    case PickUpType::RedFishCracker:
        return OrNone(RedFish);
    case PickUpType::PurpleFishCracker:
        return OrNone(PurpleFish);
    case PickUpType::OrangeRound:
        return OrNone(OrangeRound);
    case PickUpType::GreenSquare:
        return OrNone(GreenBean);
    case PickUpType::BlueSquare:
        return OrNone(BlueSquare);
    case PickUpType::PinkArrow:
        return OrNone(PinkArrow);
    case PickUpType::GoldenStar:
        return OrNone(GoldenStar);
    case PickUpType::Coin:
        return OrNone(Coin);
    case PickUpType::BigCoin:
        return OrNone(BigCoin);
    case PickUpType::RandomBoost:
    case PickUpType::RandomFishCracker:
    case PickUpType::RocketBoost:
        return nullptr;
    }
    return nullptr; // a number pattern data may hold but no kind has
}

void PickUpObjectFactory::PrefabsFor(PickUpType type, std::vector<const engine::Prefab*>& out) const {
    // Appends without clearing the list and draws nothing, so asking does not disturb later random
    // choices. For a random power-up all three candidates count, including the one given last.
    auto add = [&out](const engine::Prefab& p) {
        if (p.build)
            out.push_back(&p);
    };
    switch (type) {
    case PickUpType::RandomBoost:
        add(Boost);
        add(Shield);
        add(Magnet);
        return;
    case PickUpType::RandomFishCracker:
        for (const engine::Prefab& fish : RandomFishCracker)
            add(fish);
        return;
    default:
        if (const engine::Prefab* p = FixedPrefab(type))
            out.push_back(p);
        return;
    }
}

bool PickUpObjectFactory::Check(int chance, int roll) {
    // The bounds are sorted because 100 - chance may be the smaller one: chances 75 and 25 both
    // draw s from 25 to 75, and 50 always gets 50. With a roll of 60, chance 75 passes for s from
    // 25 to 59, chance 25 only for 35 to 59, and chance 50 passes for certain.
    const int s = DrawNumber(std::min(chance, 100 - chance), std::max(chance, 100 - chance));
    return s < roll && roll <= s + chance;
}

const engine::Prefab* PickUpObjectFactory::RandomBooster() {
    // One roll serves every check; the power-up given last is skipped, so none comes twice in a
    // row, and a roll of 25 or less passes no check.
    const int roll = DrawNumber(0, 100);
    PickUpType chosen = PickUpType::RandomBoost;
    // The order matters, as the first check passed wins. After a boost, a roll of 60 tries the
    // shield, and if that fails the magnet passes.
    if (_prevBooster != PickUpType::Boost && Check(BoostChance, roll))
        chosen = PickUpType::Boost;
    else if (_prevBooster != PickUpType::Shield && Check(ShiledChance, roll))
        chosen = PickUpType::Shield;
    else if (_prevBooster != PickUpType::Magnet && Check(MagnetChance, roll))
        chosen = PickUpType::Magnet;
    // Giving nothing leaves _prevBooster as it was, so the last power-up stays barred until
    // another one is given.
    if (chosen == PickUpType::RandomBoost)
        return nullptr;
    _prevBooster = chosen;
    return GetSpawnObject(chosen);
}

std::unique_ptr<IPickUpObjectFactory> PickUpObjectFactory::Clone() const {
    auto copy = std::make_unique<PickUpObjectFactory>(*this);
    // The copy constructor brought the source's last power-up along; kept, it would bar that kind
    // from the copy's first choice.
    copy->_prevBooster = PickUpType::RandomBoost;
    return copy;
}
