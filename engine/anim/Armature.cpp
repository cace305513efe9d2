/*
 * Turns armature data into a tree of child objects and moves that tree through named animations.
 * SetData clears the old figure, resets the playback state and builds the new one in its rest
 * pose. Play picks an animation, looks up its tracks and shows its first pose; after that
 * ArmatureModule::Animate drives Advance, which moves the clock and hands Pose a time within one
 * play. The bone, slot and point lists run parallel to those in the data, so an index from the
 * data works in both.
 */
#include "engine/anim/Armature.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Armature*>& Live() {
    static std::vector<Armature*> live;
    return live;
}

/// The value of a key track at a time (first n channels), eased between neighbours, held outside.
void Sample(const std::vector<ArmatureData::Key>& keys, float time, int n, float* out) {
    // The list must not be empty, since front is read at once; Pose checks this before each call.
    if (time <= keys.front().time || keys.size() == 1) {
        std::copy(keys.front().v, keys.front().v + n, out);
        return;
    }
    if (time >= keys.back().time) {
        std::copy(keys.back().v, keys.back().v + n, out);
        return;
    }
    // The time now lies strictly between the first and last key, so the search stops with a.time <
    // time <= b.time. Two keys at 1.0 make a jump: at 1.0 the first is reached, and just after it
    // the second starts the next span.
    std::size_t i = 1;
    while (i < keys.size() && keys[i].time < time)
        ++i;
    const auto& a = keys[i - 1];
    const auto& b = keys[i];
    const float span = b.time - a.time;
    // The earlier key's ease shapes the span. With keys at 0.2 and 0.6, time 0.3 gives the
    // fraction 0.1 / 0.4 = 0.25, which goes through Ease before the channels are mixed.
    const float e = span > 0.0f ? Ease(a.ease, (time - a.time) / span) : 1.0f;
    for (int k = 0; k < n; ++k)
        out[k] = a.v[k] + (b.v[k] - a.v[k]) * e;
}

/// The display key in force at a time (stepped).
const ArmatureData::Key* StepKey(const std::vector<ArmatureData::Key>& keys, float time) {
    // Stays null before the first key, and Pose then keeps the slot's own display. Of several keys
    // at one time the last wins.
    const ArmatureData::Key* current = nullptr;
    for (const auto& k : keys) {
        if (k.time > time)
            break;
        current = &k;
    }
    return current;
}

} // namespace

bool Armature::Load(const std::string& relativePath, const std::string& skin) {
    auto loaded = ArmatureData::Load(relativePath);
    if (!loaded.ok()) {
        Application::Fail("Armature on '" + gameObject().name() + "': " + loaded.error());
        SetData(nullptr, skin);
        return false;
    }
    SetData(loaded.value(), skin);
    return true;
}

void Armature::SetData(std::shared_ptr<const ArmatureData> data, const std::string& skin) {
    // The sprite cache is keyed by addresses inside the old data, so it must be emptied: a new
    // piece at a reused address would otherwise find the wrong sprite.
    Clear();
    _data = std::move(data);
    _skin = skin;
    _state = {};
    _animation = -1;
    // With _animation at -1 this only sizes the track lists for the new data and fills them with
    // null, dropping pointers into the old data.
    FindTracks();
    if (_data)
        Build();
}

void Armature::Clear() {
    // Only the first bone is destroyed: in parsed data it is the single root, and the other bones,
    // the slots and the points hang below it.
    if (!_bones.empty() && _bones.front())
        Object::DestroyImmediate(_bones.front().get());
    _bones.clear();
    _slots.clear();
    _sprites.clear();
    _points.clear();
}

void Armature::Build() {
    const ArmatureData& d = *_data;
    // A parent is read from _bones by index, so it must stand earlier in the list than its
    // children; Parse refuses other orders.
    for (const auto& b : d.bones) {
        Transform* parent =
            b.parent < 0 ? &transform() : &_bones[static_cast<std::size_t>(b.parent)]->transform();
        GameObject* go = GameObject::Create(b.name, parent);
        _bones.emplace_back(go);
    }
    for (const auto& s : d.slots) {
        GameObject* go = GameObject::Create(s.name, &_bones[static_cast<std::size_t>(s.bone)]->transform());
        SlotPart part;
        part.object = go;
        part.renderer = go->AddComponent<SpriteRenderer>();
        part.color = s.color;
        _slots.push_back(std::move(part));
    }
    for (const auto& p : d.points) {
        GameObject* go = GameObject::Create(p.name, &_bones[static_cast<std::size_t>(p.bone)]->transform());
        go->transform().SetLocalPosition({p.x, p.y, 0.0f});
        _points.emplace_back(go);
    }
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        ShowDisplay(i, d.slots[i].display);
        ApplyColor(i);
    }
    ApplyOrder();
    // A negative time selects no animation, so this lays out the rest pose.
    Pose(-1.0f);
}

void Armature::SetSkin(const std::string& skin) {
    _skin = skin;
    if (!_data)
        return;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        // Copied because ShowDisplay takes a reference and the field is cleared next. Clearing
        // defeats the early return there, so a shown piece is looked up again in the new skin.
        const std::string shown = _slots[i].display;
        _slots[i].display.clear();
        _slots[i].shownSkin.clear();
        ShowDisplay(i, shown);
    }
}

void Armature::ShowDisplay(std::size_t slot, const std::string& display) {
    SlotPart& part = _slots[slot];
    if ((part.display == display && part.shownSkin == _skin) || !part.renderer)
        return;
    // Recorded before the lookup, so a piece that is not found is hidden once and not searched for
    // again in the next pose.
    part.display = display;
    part.shownSkin = _skin;
    SpriteRenderer& r = *part.renderer;
    const ArmatureData::Display* piece = display.empty() ? nullptr : _data->FindDisplay(_skin, display);
    if (piece == nullptr) {
        r.SetEnabled(false);
        return;
    }
    auto cached = _sprites.find(piece);
    if (cached == _sprites.end())
        cached = _sprites
                     .emplace(piece, Sprite::Load("art/" + piece->image, _data->pixelsPerUnit,
                                                  {piece->pivotX, piece->pivotY}))
                     .first;
    r.SetSprite(cached->second);
    r.SetEnabled(true);
    Transform& t = part.object->transform();
    // The depth belongs to ApplyOrder and is kept; the rest of the local transform comes from the
    // piece.
    const float z = t.localPosition().z;
    t.SetLocalPosition({piece->x, piece->y, z});
    t.SetLocalRotationZ(piece->rotation);
    t.SetLocalScale({piece->scaleX, piece->scaleY, 1.0f});
}

void Armature::ApplyColor(std::size_t slot) {
    SlotPart& part = _slots[slot];
    // part.color stays untinted, so a new tint replaces the last one instead of multiplying onto
    // it.
    if (part.renderer)
        part.renderer->SetColor(part.color * _tint);
}

void Armature::ApplyOrder() {
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        SlotPart& part = _slots[i];
        if (!part.renderer)
            continue;
        // With _sortingOrder 10 the slot at index 3 gets order 13, and with a spacing of 0.001 its
        // z becomes -0.003.
        part.renderer->SetSortingOrder(_sortingOrder + static_cast<int>(i));
        part.renderer->SetSortingLayerID(_sortingLayer);
        // Later slots sit in front: a smaller z is nearer the camera.
        Transform& t = part.object->transform();
        Vector3 p = t.localPosition();
        p.z = -_zSpacing * static_cast<float>(i);
        t.SetLocalPosition(p);
    }
}

void Armature::SetColor(Color color) {
    _tint = color;
    for (std::size_t i = 0; i < _slots.size(); ++i)
        ApplyColor(i);
}

void Armature::SetSortingOrder(int order) {
    _sortingOrder = order;
    ApplyOrder();
}

void Armature::SetZSpacing(float spacing) {
    _zSpacing = spacing;
    ApplyOrder();
}

void Armature::SetSortingLayerName(std::string_view name) {
    for (auto& part : _slots)
        if (part.renderer) {
            part.renderer->SetSortingLayerName(name);
            // Read back so that a later ApplyOrder, which writes _sortingLayer to the renderers,
            // keeps this layer.
            _sortingLayer = part.renderer->sortingLayerID();
        }
}

GameObject* Armature::GetBone(std::string_view name) const {
    const int i = _data ? _data->FindBone(name) : -1;
    return i < 0 ? nullptr : _bones[static_cast<std::size_t>(i)].get();
}

GameObject* Armature::GetSlot(std::string_view name) const {
    const int i = _data ? _data->FindSlot(name) : -1;
    return i < 0 ? nullptr : _slots[static_cast<std::size_t>(i)].object.get();
}

GameObject* Armature::GetPoint(std::string_view name) const {
    if (!_data)
        return nullptr;
    for (std::size_t i = 0; i < _data->points.size(); ++i)
        if (_data->points[i].name == name)
            return _points[i].get();
    return nullptr;
}

bool Armature::Play(std::string_view name, int playTimes) {
    if (!_data)
        return false;
    const int index = _data->FindAnimation(name);
    if (index < 0) {
        Log::Warning("Armature '" + _data->source + "' has no animation named '" + std::string(name) + "'");
        return false;
    }
    const auto& anim = _data->animations[static_cast<std::size_t>(index)];
    _animation = index;
    FindTracks();
    _state.name = anim.name;
    _state.duration = anim.duration;
    _state.playTimes = playTimes < 0 ? anim.playTimes : playTimes;
    _state.currentTime = 0.0f;
    _state.isPlaying = true;
    _state.isCompleted = false;
    Pose(0.0f);
    return true;
}

void Armature::FindTracks() {
    // Each bone and slot gets an entry, null or not, so Pose can index these lists without a range
    // check.
    _boneTracks.assign(_data ? _data->bones.size() : 0, nullptr);
    _slotTracks.assign(_data ? _data->slots.size() : 0, nullptr);
    if (!_data || _animation < 0)
        return;
    const auto& anim = _data->animations[static_cast<std::size_t>(_animation)];
    // The first track of a bone or slot is the one that poses it.
    for (auto it = anim.bones.rbegin(); it != anim.bones.rend(); ++it)
        if (it->bone >= 0 && static_cast<std::size_t>(it->bone) < _boneTracks.size())
            _boneTracks[static_cast<std::size_t>(it->bone)] = &*it;
    for (auto it = anim.slots.rbegin(); it != anim.slots.rend(); ++it)
        if (it->slot >= 0 && static_cast<std::size_t>(it->slot) < _slotTracks.size())
            _slotTracks[static_cast<std::size_t>(it->slot)] = &*it;
}

void Armature::Stop(std::string_view name) {
    // The clock and the pose stay where they are. isCompleted is not set here, since it marks an
    // animation that ran to its end.
    if (_state.name == name)
        _state.isPlaying = false;
}

void Armature::StopAll() { _state.isPlaying = false; }

void Armature::Advance(float dt) {
    if (!_data || _animation < 0 || !_state.isPlaying)
        return;
    _state.currentTime += dt * timeScale;
    // A duration of 0.5 played 3 times ends at 1.5. For endless play the product is 0, so
    // playTimes must be tested as well.
    const float total = _state.duration * static_cast<float>(_state.playTimes);
    if (_state.playTimes > 0 && _state.currentTime >= total) {
        _state.currentTime = total;
        _state.isPlaying = false;
        _state.isCompleted = true;
        // fmod(1.5, 0.5) is 0 and would snap back to the first pose, so the end is posed with the
        // full duration.
        Pose(_state.duration); // hold the last pose
        return;
    }
    // Wraps the running clock into one play: 1.25 with a duration of 0.5 gives 0.25.
    Pose(std::fmod(_state.currentTime, _state.duration));
}

void Armature::Pose(float time) {
    const ArmatureData& d = *_data;
    const ArmatureData::Animation* anim =
        (_animation >= 0 && time >= 0.0f) ? &d.animations[static_cast<std::size_t>(_animation)] : nullptr;
    for (std::size_t i = 0; i < d.bones.size(); ++i) {
        const auto& b = d.bones[i];
        // Values that change nothing. Each bone is written in full from its rest values, so one
        // without a track returns to rest after an earlier animation. Keys are relative: a rest x
        // of 10 with a key of 2 gives 12, and a rest scale of 0.5 with a key of 2 gives 1.
        float tx = 0, ty = 0, rot = 0, sx = 1, sy = 1;
        if (const ArmatureData::BoneTrack* track = anim != nullptr ? _boneTracks[i] : nullptr) {
            float v[2];
            if (!track->translate.empty()) {
                Sample(track->translate, time, 2, v);
                tx = v[0];
                ty = v[1];
            }
            if (!track->rotate.empty()) {
                Sample(track->rotate, time, 1, v);
                rot = v[0];
            }
            if (!track->scale.empty()) {
                Sample(track->scale, time, 2, v);
                sx = v[0];
                sy = v[1];
            }
        }
        _bones[i]->transform().SetLocalPose({b.x + tx, b.y + ty, 0.0f}, b.rotation + rot,
                                            {b.scaleX * sx, b.scaleY * sy, 1.0f});
    }
    static const std::string kHidden;
    for (std::size_t s = 0; s < d.slots.size(); ++s) {
        const std::string* display = &d.slots[s].display;
        Color color = d.slots[s].color;
        if (const ArmatureData::SlotTrack* track = anim != nullptr ? _slotTracks[s] : nullptr) {
            if (const auto* k = StepKey(track->display, time))
                display = k->hide ? &kHidden : &k->display;
            if (!track->color.empty()) {
                float v[4];
                Sample(track->color, time, 4, v);
                color = {v[0], v[1], v[2], v[3]};
            }
        }
        ShowDisplay(s, *display);
        if (!(_slots[s].color == color)) {
            _slots[s].color = color;
            ApplyColor(s);
        }
    }
}

void Armature::OnEnable() { Live().push_back(this); }

void Armature::OnDisable() { std::erase(Live(), this); }

void Armature::OnDestroy() { std::erase(Live(), this); }

void ArmatureModule::Animate() {
    auto& live = Live();
    // Indexing with the size read again each turn keeps the loop in bounds if the list changes
    // during Advance, where iterators could become invalid.
    for (std::size_t i = 0; i < live.size(); ++i) {
        Armature* a = live[i];
        a->Advance(a->useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

} // namespace engine
