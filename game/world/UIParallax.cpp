/*
 * Scrolls a ring of layers left and moves the leftmost to the right end once it is far enough out.
 * Start must run first: it fetches the camera and sets the two end indices. After that the indices
 * travel round the vector while the layers keep their slots.
 */
#include "game/world/UIParallax.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/character/CameraController.h"
#include "game/run/GameController.h"

#include <numeric>
#include <utility>

void UIParallax::Start() {
    _gc = GameController::GetInstance();
    _cc = CameraController::GetInstance();
    _backgroundLeftIndex = 0;
    _backgroundRightIndex = static_cast<int>(_backgroundLayers.size()) - 1;
    RandomizeLayers();
}

void UIParallax::RandomizeLayers() {
    const int n = static_cast<int>(_backgroundLayers.size());
    if (n == 0)
        return;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    int r = engine::Random::Range(0, n);
    for (int i = 0; i < n; ++i) {
        std::swap(order[static_cast<std::size_t>(r)], order[static_cast<std::size_t>(i)]);
        r = engine::Random::Range(0, n);
    }
    // Layers are only swapped, so each is still present exactly once, whatever order holds.
    for (int i = 0; i < n / 2; ++i)
        std::swap(_backgroundLayers[static_cast<std::size_t>(i)],
                  _backgroundLayers[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
    // Slot 0 becomes the left end and slot n - 1 the right, as the indices set in Start expect: x
    // is 0, 3200, 6400 for three layers.
    for (int i = 0; i < n; ++i)
        if (auto& layer = _backgroundLayers[static_cast<std::size_t>(i)]) {
            layer->SetAnchoredPosition({LayersSize * static_cast<float>(i), layer->anchoredPosition().y});
        }
}

void UIParallax::MoveBackgroundsLeft() {
    if (_backgroundLayers.empty() || !_cc)
        return;
    const float step = _backgroundSpeed * _cc->GetCameraSpeed() * engine::Time::deltaTime();
    for (auto& layer : _backgroundLayers)
        if (layer) {
            const engine::Vector2 p = layer->anchoredPosition();
            layer->SetAnchoredPosition({p.x - step, p.y});
        }
    auto& left = _backgroundLayers[static_cast<std::size_t>(_backgroundLeftIndex)];
    auto& right = _backgroundLayers[static_cast<std::size_t>(_backgroundRightIndex)];
    // With 3200 and 200 the limit is -3000: a left layer at -3001 with the right one at 3399 moves
    // to 6599.
    if (left && right && left->anchoredPosition().x < -(LayersSize - ViewZone)) {
        left->SetAnchoredPosition({right->anchoredPosition().x + LayersSize, left->anchoredPosition().y});
        _backgroundRightIndex = _backgroundLeftIndex;
        _backgroundLeftIndex = (_backgroundLeftIndex + 1) % static_cast<int>(_backgroundLayers.size());
    }
}
