#pragma once

#include "engine/anim/Easing.h"
#include "engine/core/Color.h"
#include "engine/core/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A figure read from assets/armatures/<name>.json (the format is in docs/armature.md). Shared,
/// read-only, by every armature that shows it.
struct ArmatureData {
    struct Bone {
        std::string name;
        int parent = -1;
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    };
    struct Display {
        std::string image; // relative to assets/art/
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        float pivotX = 0.5f, pivotY = 0.5f;
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string display; // empty: nothing shown at rest
        Color color = Color::white();
    };
    struct Point {
        std::string name;
        int bone = 0;
        float x = 0, y = 0;
    };
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 0}; // translate x y, rotate value, scale x y, colour r g b a
        EaseType ease = EaseType::linear;
        std::string display; // display keys
        bool hide = false;   // a display key of null
    };
    struct BoneTrack {
        int bone = 0;
        std::vector<Key> translate, rotate, scale;
    };
    struct SlotTrack {
        int slot = 0;
        std::vector<Key> display, color;
    };
    struct Animation {
        std::string name;
        float duration = 1.0f;
        int playTimes = 1; // 0: loop forever
        std::vector<BoneTrack> bones;
        std::vector<SlotTrack> slots;
    };

    std::string source;
    std::string name;
    float pixelsPerUnit = 100.0f;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    // skin -> display name -> piece; looked up by string_view without making strings
    std::map<std::string, std::map<std::string, Display, std::less<>>, std::less<>> skins;
    std::vector<Point> points;
    std::vector<Animation> animations;

    int FindBone(std::string_view n) const;
    int FindSlot(std::string_view n) const;
    int FindAnimation(std::string_view n) const;
    /// A display piece of a skin, falling back to the default skin; nullptr when neither has it.
    const Display* FindDisplay(std::string_view skin, std::string_view display) const;

    /// Parses and checks a figure. imageExists tells whether an art file exists (relative to
    /// assets/art/); an error names the source and the entry.
    static Result<std::shared_ptr<const ArmatureData>>
    Parse(std::string_view text, std::string source,
          const std::function<bool(const std::string&)>& imageExists);
    /// Loads assets/<relativePath>, cached by path.
    static Result<std::shared_ptr<const ArmatureData>> Load(const std::string& relativePath);
};

} // namespace engine
