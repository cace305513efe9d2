#pragma once

namespace engine {
class Scene;
}

/// Builds "ArtGallery": every piece of art on pages the camera visits in turn, and the hero in
/// his four skins playing each of his animations in turn.
void BuildArtGallery(engine::Scene& scene);
