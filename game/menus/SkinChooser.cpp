/*
 * Runs the skin carousel from one index, selectedObjId. Taps and drags move it through Taped,
 * which also sets _taped to hold the choice; LateUpdate then eases the cards, slides the content
 * and drops the hold once the card is centred. While nothing holds it, the index follows the card
 * nearest the middle. ChooseSkin acts on the selected card and only marks the change, and
 * TrySaveSkin later stores it. OnEnable has to run before LateUpdate does anything.
 */
#include "game/menus/SkinChooser.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/app/AppController.h"
#include "game/menus/SkinChooserObject.h"
#include "game/menus/SkinObject.h"
#include "game/menus/SkinsScreen.h"
#include "game/player/ProgressManager.h"

#include <algorithm>
#include <cmath>
#include <string>

using Player::ProgressManager;
using ZorvGames::InnerPlayer::CharacterSkin;

namespace {
/// How close (screen pixels) the selected card must come to the middle to count as settled.
constexpr float kSettledPixels = 0.01f;
} // namespace

void SkinChooser::Awake() {
    ExposeOperation("ChooseSkin", [this] { ChooseSkin(); });
    ExposeOperation("TrySaveSkin", [this] { TrySaveSkin(); });
    ExposeOperation("CheckIfTaped", [this] { CheckIfTaped(); });
    ExposeOperation("TapLeft", [this] { Taped(-1); });
    ExposeOperation("TapRight", [this] { Taped(1); });
}

// The _started guard makes this a one-time setup: enabling the object again neither adds the
// listeners twice nor reorders the cards. OnDestroy takes the listeners off.
void SkinChooser::OnEnable() {
    if (_started)
        return;
    _started = true;
    _appController = AppController::GetInstance();
    for (const auto& card : skinObjects)
        if (card)
            SkinChanged.Add(card.get(), &SkinChooserObject::SelfResolve);
    // The worn skin starts second, with one card to its left.
    const int worn = ProgressManager::playerData().Settings.CurrentSkin;
    for (std::size_t i = 0; i < skinObjects.size(); ++i) {
        SkinChooserObject* card = skinObjects[i].get();
        if (card == nullptr || static_cast<int>(card->Skin) != worn)
            continue;
        // A lone card has to stay put: after the erase the list would be empty and inserting at
        // position 1 would be out of range.
        if (skinObjects.size() > 1) {
            // The hierarchy and skinObjects are changed together, because the index arithmetic in
            // LateUpdate takes neighbours in the list for neighbours on screen. With the worn skin
            // at 3, A B C D becomes A D B C; with it at 0, B A C D.
            card->transform().SetSiblingIndex(1);
            // Copied first, since the erase destroys the list's own reference.
            engine::Ref<SkinChooserObject> moved = skinObjects[i];
            skinObjects.erase(skinObjects.begin() + static_cast<std::ptrdiff_t>(i));
            skinObjects.insert(skinObjects.begin() + 1, moved);
        }
        break;
    }
    selectedObjId = skinObjects.size() > 1 ? 1 : 0;
    // Holds the starting card until it is centred; otherwise the first LateUpdate would select
    // whichever card lies nearest the middle.
    _taped = true;
    _canSwipeSkins = true;
}

void SkinChooser::OnDestroy() {
    for (const auto& card : skinObjects)
        if (card)
            SkinChanged.Remove(card.get(), &SkinChooserObject::SelfResolve);
}

float SkinChooser::ScreenX(const engine::RectTransform& rect) { return rect.screenRect().center().x; }

float SkinChooser::PointerWorldX() {
    const engine::Vector2 p = engine::Input::mousePosition();
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr)
        return p.x;
    return camera->ScreenToWorldPoint({p.x, p.y, 10.0f}).x;
}

// Uses the same depth of 10 and the same fallback to pixels as PointerWorldX, so that CheckIfTaped
// compares values in one unit.
float SkinChooser::ViewportWorldX() const {
    if (!viewPortRect)
        return 0.0f;
    const engine::Vector2 c = viewPortRect->screenRect().center();
    const engine::Camera* camera = engine::Camera::main();
    return camera != nullptr ? camera->ScreenToWorldPoint({c.x, c.y, 10.0f}).x : c.x;
}

// Moves the scale a fraction of the remaining way each frame. At speed 10 and a frame of 0.02 s
// the fraction is 0.2, so 0.6 on its way to 1 becomes 0.68. The clamp keeps a long frame from
// overshooting. The card and its ScaleObj must exist, which Ease checks.
engine::Vector2 SkinChooser::GetNewScaleValues(int currentIndex, float scaleValue) const {
    const SkinChooserObject* card = skinObjects[static_cast<std::size_t>(currentIndex)].get();
    const engine::Vector3 s = card->ScaleObj->transform().localScale();
    const float k = std::clamp(engine::Time::deltaTime() * static_cast<float>(scaleSpeed), 0.0f, 1.0f);
    return {s.x + (scaleValue - s.x) * k, s.y + (scaleValue - s.y) * k};
}

engine::Vector2 SkinChooser::GetNewPositionValues(int currentIndex, engine::Vector2 newPos, int sign) const {
    const SkinChooserObject* card = skinObjects[static_cast<std::size_t>(currentIndex)].get();
    const engine::Vector2 p = card->ScaleObj->anchoredPosition();
    // The sign mirrors x only: an offset of (100, 20) with sign -1 aims at (-100, 20).
    const engine::Vector2 target{newPos.x * static_cast<float>(sign), newPos.y};
    const float k =
        std::clamp(engine::Time::deltaTime() * static_cast<float>(positionChangeSpeed), 0.0f, 1.0f);
    return p + (target - p) * k;
}

void SkinChooser::Ease(int index, float scale, engine::Vector2 position, int sign) {
    SkinChooserObject* card = skinObjects[static_cast<std::size_t>(index)].get();
    if (card == nullptr || !card->ScaleObj)
        return;
    const engine::Vector2 s = GetNewScaleValues(index, scale);
    card->ScaleObj->transform().SetLocalScale({s.x, s.y, 1.0f});
    card->ScaleObj->SetAnchoredPosition(GetNewPositionValues(index, position, sign));
}

void SkinChooser::LateUpdate() {
    if (!_canSwipeSkins || skinObjects.empty())
        return;
    const int count = static_cast<int>(skinObjects.size());
    const float centre = viewPortRect ? ScreenX(*viewPortRect) : 0.0f;
    // 1. Follow the card nearest the middle while the selection is free.
    if (!_taped) {
        float best = 0.0f;
        for (int i = 0; i < count; ++i) {
            const SkinChooserObject* card = skinObjects[static_cast<std::size_t>(i)].get();
            if (card == nullptr || !card->ThisRect)
                continue;
            const float d = std::abs(ScreenX(*card->ThisRect) - centre);
            // The first card sets the distance to beat; on a tie the lower index stays selected.
            if (i == 0 || d < best) {
                best = d;
                selectedObjId = i;
            }
        }
    }
    // 2. Far cards take the smallest scale at once.
    const float farScale = scalesHardcoced.back();
    for (int i = 0; i < count; ++i) {
        SkinChooserObject* card = skinObjects[static_cast<std::size_t>(i)].get();
        if (card != nullptr && card->ScaleObj && std::abs(i - selectedObjId) > IndexToRelocateObjects)
            card->ScaleObj->transform().SetLocalScale({farScale, farScale, 1.0f});
    }
    // 3. The selected card grows to full size in the middle of its slot.
    Ease(selectedObjId, 1.0f, {0.0f, 0.0f}, 1);
    // 4. Settled on the selected card: the selection is free again.
    SkinChooserObject* selected = skinObjects[static_cast<std::size_t>(selectedObjId)].get();
    // This measures the card before step 8 moves the content, so the hold ends on the call after
    // the one that brings the card to the middle.
    if (selected != nullptr && selected->ThisRect &&
        std::abs(centre - ScreenX(*selected->ThisRect)) < kSettledPixels)
        _taped = false;
    // 5. Neighbours: smaller, and pushed aside.
    for (int d = 1; d <= IndexToRelocateObjects; ++d) {
        // Distance 1 reads entry 0. scalesHardcoced needs at least IndexToRelocateObjects entries,
        // as it is read without a check, whereas a missing offset counts as zero.
        const std::size_t k = static_cast<std::size_t>(d - 1);
        const engine::Vector2 offset = k < SkinsPosition.size() ? SkinsPosition[k] : engine::Vector2{};
        if (selectedObjId - d >= 0)
            Ease(selectedObjId - d, scalesHardcoced[k], offset, -1);
        if (selectedObjId + d < count)
            Ease(selectedObjId + d, scalesHardcoced[k], offset, 1);
    }
    // 6. A slow, released scroll view stops gliding.
    if (scrollRect && std::abs(scrollRect->velocity().x) < INERTIA_OFF_SPEED && !isScrolling)
        scrollRect->SetInertia(false);
    // 7. The selection changed: only the selected card's buttons can be pressed.
    if (selectedObjId != prevObjId) {
        if (prevObjId >= 0 && prevObjId < count && skinObjects[static_cast<std::size_t>(prevObjId)])
            skinObjects[static_cast<std::size_t>(prevObjId)]->SwitchButtonMask(true);
        if (selected != nullptr)
            selected->SwitchButtonMask(false);
        TargetChanged.Invoke(selected != nullptr ? selected->Skin : CharacterSkin::MainCat);
        prevObjId = selectedObjId;
    }
    // 8. Snap the content onto the selected card, at most snapSpeed per physics step.
    if (contentRect && selected != nullptr && selected->ThisRect) {
        const float w = selected->ThisRect->rect().width;
        const float p = selected->ThisRect->anchoredPosition().x;
        // For a card 300 wide at x = 450 the target is 150 - 450 = -300.
        const float target = std::abs(w * 0.5f) - p;
        const float x = contentRect->anchoredPosition().x;
        const float maxStep = snapSpeed * engine::Time::fixedDeltaTime();
        // Within one step the content lands exactly on the target instead of swinging around it,
        // which the tight settling test relies on. With a speed of 4000 and a physics step of 0.02
        // s a step is 80, so 0 to -300 runs -80, -160, -240, -300.
        contentVector.x = std::abs(target - x) <= maxStep ? target : x + (target > x ? maxStep : -maxStep);
        contentRect->SetAnchoredPosition({contentVector.x, contentVector.y});
    }
}

void SkinChooser::Taped(int direction) {
    const int last = static_cast<int>(skinObjects.size()) - 1;
    // Stops at both ends: with four cards, a step right from 3 stays at 3. The inner max keeps the
    // upper bound at 0 for an empty list, where last is -1.
    selectedObjId = std::clamp(selectedObjId + direction, 0, std::max(0, last));
    _taped = true;
}

void SkinChooser::CheckIfTaped() {
    if ((SkinsScreen && !SkinsScreen->CanvasIsActive()) || isScrolling)
        return;
    const float x = PointerWorldX();
    // The dead zone lies around world x = 0, while the side is judged against the viewport's
    // middle. With that middle at 0, a tap at 1.5 does nothing and one at 3 moves right.
    if (x > -TAP_DEAD_ZONE && x < TAP_DEAD_ZONE)
        return;
    engine::Log::Info("SkinChooser: tap at world x " + std::to_string(x));
    Taped(x > ViewportWorldX() ? 1 : -1);
}

// Stores the start in the same units PointerWorldX returns, because EndDrag compares the two.
void SkinChooser::BeginDrug() {
    isScrolling = true;
    const engine::Camera* camera = engine::Camera::main();
    const engine::Vector2 p = engine::Input::mousePosition();
    if (camera != nullptr) {
        const engine::Vector3 w = camera->ScreenToWorldPoint({p.x, p.y, 10.0f});
        _startDrugMousePos = {w.x, w.y};
    } else {
        _startDrugMousePos = p;
    }
}

// Only the direction counts, not the length: from 1 to 3 selects the card on the left, and an
// unchanged x counts as a drag to the left. The step starts from selectedObjId, which LateUpdate
// may have changed during the drag.
void SkinChooser::EndDrag() {
    // Dragged to the right: the card on the left comes to the middle.
    Taped(PointerWorldX() > _startDrugMousePos.x ? -1 : 1);
    isScrolling = false;
}

void SkinChooser::Scrolling(bool scroll) {
    isScrolling = scroll;
    if (scroll && scrollRect)
        scrollRect->SetInertia(true);
}

void SkinChooser::OnBeginDrag(engine::PointerEventData&) {
    Scrolling(true);
    BeginDrug();
}

void SkinChooser::OnEndDrag(engine::PointerEventData&) { EndDrag(); }

void SkinChooser::OnPointerClick(engine::PointerEventData&) { CheckIfTaped(); }

CharacterSkin SkinChooser::GetActiveSkin() const {
    if (skinObjects.empty() || !skinObjects[static_cast<std::size_t>(selectedObjId)])
        return CharacterSkin::MainCat;
    const SkinChooserObject* card = skinObjects[static_cast<std::size_t>(selectedObjId)].get();
    // A SkinObject on the card takes precedence over the card's own Skin.
    if (const auto* figure = card->GetComponent<SkinObject>())
        return figure->Skin;
    return card->Skin;
}

void SkinChooser::ChooseSkin() {
    if (skinObjects.empty())
        return;
    SkinChooserObject* card = skinObjects[static_cast<std::size_t>(selectedObjId)].get();
    if (card == nullptr)
        return;
    auto& player = ProgressManager::playerData();
    _refused = false;
    // Ownership is tested first, so an owned skin is put on without trying to charge for it again.
    if (player.CheckOwnedSkin(card->Skin)) {
        player.Settings.CurrentSkin = static_cast<int>(card->Skin);
        card->SetSkinActive();
        card->PlayBuyAnim();
    } else if (ProgressManager::TryBuyCoins(card->Price)) {
        player.Settings.CurrentSkin = static_cast<int>(card->Skin);
        player.AddNewSkin(card->Skin);
        card->PlayBuyAnim();
        if (SkinBought) {
            SkinBought->Stop();
            SkinBought->Play();
        }
        _skinBought = true;
    } else {
        _refused = true; // too few coins: nothing bought
    }
    _skinChanged = true;
    // Comes after the player's data has changed, since each card reads it in SelfResolve. This
    // gives a newly bought card its worn look and turns the one worn before back to "use".
    SkinChanged.Invoke();
}

// Clearing the flags first makes a second call do nothing until the next press. _skinBought
// survives later presses, so buying one skin and then putting on another still ends in a full
// save.
void SkinChooser::TrySaveSkin() {
    if (!_skinChanged)
        return;
    _skinChanged = false;
    if (_skinBought) {
        _skinBought = false;
        ProgressManager::SaveAll(true);
    } else {
        ProgressManager::SendNewSkin();
    }
    const auto& player = ProgressManager::playerData();
    // The leaderboard field is written only for a player who has a score.
    if (player.HighScore > 0)
        ProgressManager::SetNewLeaderBordFieldValue("CharacterSkin",
                                                    engine::Json(player.Settings.CurrentSkin));
}
