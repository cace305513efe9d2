#pragma once

#include <memory>

class PatternPrefabsFactory;

/// Layers of the track's sensor triggers: they meet only the hero's action trigger, so that each
/// fires once per pass of the hero (and not once per collider of his).
struct TrackLayers {
    static constexpr int SensorLayer = 16; // LayersInfo::WhatIsAction
};

/// The part templates of the track (scene data): static, moving, ferry and falling platforms in
/// their sizes, the obstacles, the spawn point, the save platform, the camera action mark and the
/// tutorial zone, each a recipe with its art, colliders, layers and components.
std::shared_ptr<PatternPrefabsFactory> MakeTrackPrefabs();

/// Makes the layer matrix the track relies on: its sensor layer meets the hero's action trigger
/// only.
void SetUpTrackLayers();
