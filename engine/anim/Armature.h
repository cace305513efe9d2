#pragma once

#include "engine/anim/ArmatureData.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class SpriteRenderer;

/// Where the last animation started on an armature stands.
struct ArmatureAnimationState {
    std::string name;
    float duration = 0.0f; // seconds of one play
    int playTimes = 0;     // 0: loops forever
    float currentTime = 0.0f;
    bool isPlaying = false;
    bool isCompleted = false;
};

/// A skeletal figure: builds child objects for its bones, slots (each slot a sprite) and named
/// points from an armature file, and plays its named animations. Bones without keys in the
/// playing animation rest. The figure's colour tints every part (the "material" colour); parts
/// are drawn in slot order from sortingOrder up, each zSpacing further back than the next.
class Armature final : public Component, public ColorTarget {
public:
    /// Loads assets/<relativePath> and builds the figure in that skin. A bad file is one error
    /// naming it and the entry; the figure then draws nothing and plays nothing.
    bool Load(const std::string& relativePath, const std::string& skin = "default");
    void SetData(std::shared_ptr<const ArmatureData> data, const std::string& skin = "default");
    const ArmatureData* data() const { return _data.get(); }

    /// Shows another skin's display pieces (pieces it lacks come from the default skin).
    void SetSkin(const std::string& skin);
    const std::string& skin() const { return _skin; }

    /// Plays an animation from its start, playTimes times (0: forever; -1: the animation's own
    /// count). False, with a warning, for an unknown name.
    bool Play(std::string_view name, int playTimes = -1);
    void Stop(std::string_view name);
    void StopAll();
    bool IsPlaying() const { return _state.isPlaying; }
    bool IsPlaying(std::string_view name) const { return _state.isPlaying && _state.name == name; }
    const ArmatureAnimationState& lastAnimationState() const { return _state; }

    Color GetColor() const override { return _tint; }
    void SetColor(Color color) override;

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    float zSpacing() const { return _zSpacing; }
    void SetZSpacing(float spacing);
    /// Every part's sorting layer.
    void SetSortingLayerName(std::string_view name);

    /// The object of a bone, slot or named point, or nullptr.
    GameObject* GetBone(std::string_view name) const;
    GameObject* GetSlot(std::string_view name) const;
    GameObject* GetPoint(std::string_view name) const;

    /// Plays at this rate (1 normal). Counts real time when useUnscaledTime is set.
    float timeScale = 1.0f;
    bool useUnscaledTime = false;

    /// Advances the playing animation by dt seconds (the armature module calls it every frame).
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct SlotPart {
        Ref<GameObject> object;
        Ref<SpriteRenderer> renderer;
        std::string display;   // what it shows now; empty when hidden
        std::string shownSkin; // the skin its sprite came from
        Color color = Color::white();
    };

    void Build();
    void Clear();
    void Pose(float time);
    void ShowDisplay(std::size_t slot, const std::string& display);
    void ApplyColor(std::size_t slot);
    void ApplyOrder();

    std::shared_ptr<const ArmatureData> _data;
    std::string _skin = "default";
    std::vector<Ref<GameObject>> _bones;
    std::vector<SlotPart> _slots;
    std::vector<Ref<GameObject>> _points;
    // The sprite of each piece shown so far: a piece swapped in again costs no load (and no
    // allocation) while an animation plays.
    std::unordered_map<const ArmatureData::Display*, Sprite> _sprites;
    ArmatureAnimationState _state;
    int _animation = -1;
    // The playing animation's first track for each bone and slot (nullptr: none), found when it
    // starts rather than looked for in every pose.
    std::vector<const ArmatureData::BoneTrack*> _boneTracks;
    std::vector<const ArmatureData::SlotTrack*> _slotTracks;
    void FindTracks();
    Color _tint = Color::white();
    int _sortingOrder = 0;
    int _sortingLayer = 0;
    float _zSpacing = 0.001f;
};

/// Advances every enabled armature after LateUpdate.
class ArmatureModule final : public EngineModule {
public:
    const char* moduleName() const override { return "armatures"; }
    void Animate() override;
};

} // namespace engine
