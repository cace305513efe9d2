#pragma once

#include "engine/core/Resources.h"
#include "game/world/IPickUpObjectFactory.h"
#include "game/world/PickUpType.h"

#include <functional>
#include <memory>
#include <vector>

/// The pick-up templates of a run (a shared data asset) and the choice of what a spawn point
/// gets: a single kind gives its template, a random cracker one of the list, a random power-up
/// one of boost, shield and magnet, never the one it gave last, or nothing. A template whose
/// recipe is empty counts as missing.
class PickUpObjectFactory final : public IPickUpObjectFactory {
public:
    /// Draws an integer from min to max, both included.
    using Draw = std::function<int(int min, int max)>;

    std::vector<engine::Prefab> RandomFishCracker;
    engine::Prefab Boost;
    engine::Prefab Brocoly;
    engine::Prefab Magnet;
    engine::Prefab Shield;
    engine::Prefab GoldenFish;
    engine::Prefab RedFish;
    engine::Prefab BlueFish;
    engine::Prefab PurpleFish;
    engine::Prefab Coin;
    engine::Prefab BigCoin;
    engine::Prefab OrangeRound;
    engine::Prefab GreenBean;
    engine::Prefab BlueSquare;
    engine::Prefab PinkArrow;
    engine::Prefab GoldenStar;

    static constexpr int BoostChance = 75;
    static constexpr int ShiledChance = 25;
    static constexpr int MagnetChance = 50;

    /// The draws behind every random choice: the engine's seeded generator unless replaced (a
    /// copy keeps the replacement).
    Draw DrawNumber = DrawFromEngine;
    static int DrawFromEngine(int min, int max);

    const engine::Prefab* GetSpawnObject(PickUpType type) override;
    void PrefabsFor(PickUpType type, std::vector<const engine::Prefab*>& out) const override;
    /// A copy of the asset with no power-up given yet.
    std::unique_ptr<IPickUpObjectFactory> Clone() const override;

    /// The power-up the random choice gave last (RandomBoost: none yet).
    PickUpType prevBooster() const { return _prevBooster; }

private:
    const engine::Prefab* RandomBooster();
    /// The template of a kind that draws nothing (not one of the random kinds), or nullptr.
    const engine::Prefab* FixedPrefab(PickUpType type) const;
    /// Draws s between chance and 100 - chance; the check passes when s < roll <= s + chance.
    bool Check(int chance, int roll);

    PickUpType _prevBooster = PickUpType::RandomBoost;
};
