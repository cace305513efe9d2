#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
class RawImage;
class Text;
} // namespace engine

namespace Zorv::Tools::MoreGames {

class GameData;

/// One entry of the more-games grid: the game's icon and name; its button ("OnLinkClick") opens
/// the game's page in this build's store through the engine's link opener. An entry whose game is
/// not in this store opens nothing and shows its "not in this store" note.
class GameItem : public engine::Component {
public:
    /// The smallest letters a long name gets to stay on one line (a longer one then wraps).
    static constexpr int MIN_NAME_SIZE = 18;

    std::shared_ptr<GameData> data;
    /// Placed in the scene by hand: never removed with stale entries.
    bool isStatic = false;

    // Set in the scene.
    engine::Ref<engine::RawImage> RawImage;
    engine::Ref<engine::Text> GameName;
    engine::Ref<engine::Text> GameNameRichText;
    /// Shown when the game has no link for this build's store (optional).
    engine::Ref<engine::GameObject> _noLinkNote;

    void Awake() override;
    virtual void Setup(std::shared_ptr<GameData> _data);
    virtual void OnLinkClick();

    /// The last link this entry opened (or tried to), for the report and tests.
    const std::string& lastOpened() const { return _lastOpened; }

private:
    /// Smaller letters for a name wider than its label, down to MIN_NAME_SIZE.
    void FitName();

    std::string _lastOpened;
    /// The name label's size as the scene set it (0 until the first Setup).
    int _nameSize = 0;
};

} // namespace Zorv::Tools::MoreGames
