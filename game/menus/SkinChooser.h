#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerEventData.h"
#include "game/player/CharacterSkin.h"

#include <array>
#include <climits>
#include <vector>

namespace engine {
class ParticleSystem;
class RectTransform;
class ScrollRect;
} // namespace engine

class AppController;
class SkinChooserObject;
class SkinsScreen;

/// The skin carousel: a horizontal scroll view of cards. The selected card is large and in the
/// middle, its two nearest neighbours on each side smaller and pushed aside, the rest small. The
/// player drags, swipes or taps left and right (or presses the left and right keys) to move the
/// selection, and the content snaps onto the selected card. The middle card's button wears an
/// owned skin or buys it with coins.
class SkinChooser final : public engine::Component,
                          public engine::IBeginDragHandler,
                          public engine::IEndDragHandler,
                          public engine::IPointerClickHandler {
public:
    /// The largest distance from the selected card at which cards are eased.
    static constexpr int IndexToRelocateObjects = 2;
    /// A tap this close to the middle (world units either side of x = 0) is on the middle card.
    static constexpr float TAP_DEAD_ZONE = 2.0f;
    /// Below this horizontal speed (canvas units per second) the scroll view's inertia goes off.
    static constexpr float INERTIA_OFF_SPEED = 400.0f;

    // Set in the scene.
    int positionChangeSpeed = 10;
    int scaleSpeed = 10;
    /// Canvas units per second.
    float snapSpeed = 4000.0f;
    engine::Ref<engine::ScrollRect> scrollRect;
    std::vector<engine::Ref<SkinChooserObject>> skinObjects;
    /// Offsets of the neighbours' visual parts: entry 0 at distance 1, entry 1 at distance 2
    /// (x mirrored on the left).
    std::vector<engine::Vector2> SkinsPosition;
    engine::Ref<engine::RectTransform> contentRect;
    engine::Ref<engine::RectTransform> viewPortRect;
    engine::Ref<::SkinsScreen> SkinsScreen;
    engine::Ref<engine::ParticleSystem> SkinBought;

    /// The selection moved to another card, with that card's skin.
    engine::Event<ZorvGames::InnerPlayer::CharacterSkin> TargetChanged;
    /// After every press of the choose button: every card resolves its look.
    engine::Event<> SkinChanged;

    void Taped(int direction);
    void CheckIfTaped();
    void BeginDrug();
    void EndDrag();
    void Scrolling(bool scroll);
    engine::Vector2 GetNewScaleValues(int currentIndex, float scaleValue) const;
    engine::Vector2 GetNewPositionValues(int currentIndex, engine::Vector2 newPos, int sign) const;
    ZorvGames::InnerPlayer::CharacterSkin GetActiveSkin() const;
    /// The selected card's button: wear the skin when owned, else buy it when the coins cover it.
    void ChooseSkin();
    /// Saves a pending change (when the player leaves the skins screen).
    void TrySaveSkin();

    int selectedIndex() const { return selectedObjId; }
    bool tapLocked() const { return _taped; }
    /// Why the last press bought nothing (too few coins), for the screen to show; empty otherwise.
    bool lastChoiceRefused() const { return _refused; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

private:
    static constexpr std::array<float, 2> scalesHardcoced = {0.6f, 0.28f};

    /// Screen x of a rectangle's middle, in pixels.
    static float ScreenX(const engine::RectTransform& rect);
    /// The pointer's world x through the main camera.
    static float PointerWorldX();
    float ViewportWorldX() const;
    void Ease(int index, float scale, engine::Vector2 position, int sign);

    engine::Vector2 contentVector;
    int selectedObjId = 0;
    int prevObjId = INT_MAX;
    bool isScrolling = false;
    engine::Ref<AppController> _appController;
    bool _taped = false;
    bool _isMoving = false;
    int _tapDirection = 0;
    bool _skinChanged = false;
    bool _skinBought = false;
    bool _canSwipeSkins = false;
    bool _refused = false;
    engine::Vector2 _startDrugMousePos;
    engine::Vector2 _pointerPosition;
    bool _started = false;
};
