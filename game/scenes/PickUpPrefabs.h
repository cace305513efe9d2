#pragma once

#include <memory>

class PickUpObjectFactory;

/// The pick-up templates of the run (scene data): the fish crackers, the shaped crackers, the
/// golden star, broccoli, the two coins and the three power-ups, each a recipe with its art,
/// trigger collider on the pick-up layer, value, magnet pull, particle colours and animator;
/// gathered in the factory that the spawn controller copies for every run.
std::shared_ptr<PickUpObjectFactory> MakePickUpPrefabs();

/// Makes the layer matrix the pick-ups rely on: the pick-up layer meets only the hero's player
/// layer (his picker), his upper body and the magnet.
void SetUpPickUpLayers(int upperBodyLayer);
