/*
 * Sets up a small scene in which the autopilot runs through a single pattern.
 * PatternChecker::CurrentCase supplies that pattern, its position and its speed, so a case has to
 * be current before this is called. The camera, hero and run controller are made in that order
 * because each takes the ones before it; the track and the controls follow.
 */
#include "game/scenes/PatternCheckBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/PatternChecker.h"
#include "game/character/CameraController.h"
#include "game/run/GameController.h"
#include "game/run/RunControls.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/world/DifficultyInfoHolder.h"
#include "game/world/Pattern.h"
#include "game/world/PatternLibrary.h"
#include "game/world/PatternPrefabsFactory.h"
#include "game/world/Platform.h"

#include <memory>

using namespace engine;

namespace {

/// Flat ground from x0 to x1 (top at 0), of triple static platforms.
void FlatGround(const PatternPrefabsFactory& parts, Transform& parent, float x0, float x1) {
    const Prefab* triple = parts.GetPlatformByType(PlatformType::TripleStaticPlatform);
    if (triple == nullptr)
        return;
    // A platform is laid for each 9-unit step begun before x1, centred half a step in: -27 to 0
    // gives centres at -22.5, -13.5 and -4.5.
    for (float x = x0; x < x1; x += 9.0f)
        if (GameObject* g = Resources::Instantiate(*triple, &parent))
            g->transform().SetLocalPosition({x + 4.5f, 0.0f, 0.0f});
}

} // namespace

void BuildPatternCheckCase(Scene&) {
    const PatternChecker::Case& c = PatternChecker::CurrentCase();
    if (!c.pattern || !c.library) {
        Log::Error("PatternCheckCase: no case to build (run it through --check-patterns)");
        return;
    }
    SetUpRunPhysics();
    CameraController* camera = BuildRunCamera(1000.0f, false);
    GameObject* hero = BuildRunHero(*camera);
    auto table = std::make_shared<DifficultyInfoHolder>();
    // The only entry, so the table offers no speed but the case's. The remainder folds the
    // difficulty into 0 to 2: 4 becomes 1.
    table->difficultyInfos.emplace_back(0, static_cast<int>(c.pattern->Difficulty) % 3, c.speed);
    BuildRunController(*hero, *camera, nullptr, table);

    Transform& track = GameObject::Create("Track")->transform();
    const float end = c.patternX + c.pattern->PatternSizeX;
    FlatGround(*c.library->factory, track, -27.0f, c.patternX);
    if (GameObject* go = c.pattern->Instantiate(&track))
        if (auto* pattern = go->GetComponent<Pattern>())
            pattern->SpawnPattern(c.patternX, false);
    FlatGround(*c.library->factory, track, end, end + 27.0f);

    // A static flag, set before the components exist so that they find it already on.
    RunControls::autoplay = true; // the autopilot plays every case
    GameObject::Create("Controls")->AddComponent<RunControls>();
    GameObject::Create("Autopilot")->AddComponent<Autopilot>();
}
