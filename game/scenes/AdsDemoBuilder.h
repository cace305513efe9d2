#pragma once

namespace engine {
class Scene;
}

/// Builds "AdsDemo": the ads debug screen over an ads manager set up from assets/data/ads.json,
/// to initialise, load and show both kinds of ad by hand.
void BuildAdsDemo(engine::Scene& scene);
