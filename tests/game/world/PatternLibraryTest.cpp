/*
 * Feeds pattern files, as text or from a directory, through PatternLibrary and checks both what it
 * reads and how it refuses. Parse turns a single file into a template or an error; LoadDirectory
 * adds rules over the whole set, such as how many patterns a pool needs. Loading the main scene
 * shows what a bad file does to a run. Error tests look for a fragment of the message, so the
 * wording around it may change. The portal tests go on to Instantiate a template and check the
 * objects it builds.
 */
#include "game/world/PatternLibrary.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Paths.h"
#include "game/effects/PortalInfo.h"
#include "game/run/GameController.h"
#include "game/scenes/SceneRegistry.h"
#include "game/scenes/TrackPrefabs.h"
#include "game/world/PatternPrefabsFactory.h"
#include "tests/support/EngineTest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

class PatternLibraryTest : public testing_support::EngineTest {
protected:
    // Built together with the fixture object, hence before SetUp runs.
    std::shared_ptr<PatternPrefabsFactory> parts = MakeTrackPrefabs();
};

// The two platforms cover a short and a fuller form: the first has just a type and a position, the
// second carries its own movement, a spawn point and an obstacle.
constexpr const char* kGood = R"({
  "Difficulty": "Medium", "PatternSizeX": 12,
  "platforms": [
    {"PlatformType": "TripleStaticPlatform", "Position": [4.5, 0]},
    {"PlatformType": "SingleMovingPlatform", "Position": [10.5, -1], "Target": [0, 2], "TimeForAnimation": 1.5,
     "MoveType": "Loop", "MoveOnStart": true,
     "SpawnPointsData": [{"Position": [0, 1], "WhatToSpawn": "Coin"}],
     "ObsticlesData": [{"Obsticle": "Plant", "Position": [0.5, 0]}]}
  ],
  "obstacles": [{"Obsticle": "Stone", "Position": [8, 0.45], "TargetPos": [-5, 0], "Time": 2, "TriggerPos": [-6, 0]}],
  "spawnPoints": [{"Position": [2, 1], "WhatToSpawn": "RandomFishCracker"}]
})";

} // namespace

TEST_F(PatternLibraryTest, AGoodFileIsReadThroughTheAuthoringRecords) {
    auto t = PatternLibrary::Parse(kGood, "patterns/good.json", parts);
    ASSERT_TRUE(t.ok()) << t.error();
    const PatternTemplate& p = *t.value();
    // The name is taken from the path, without directory and extension.
    EXPECT_EQ(p.name, "good");
    EXPECT_EQ(p.Difficulty, PatternDifficulty::Medium);
    ASSERT_EQ(p.platforms.size(), 2u);
    // The moving platform's fields went into its PlatformJson and came back through the info.
    const PatternTemplate::PlatformPart& moving = p.platforms[1];
    EXPECT_EQ(moving.data.PlatformType, PlatformType::SingleMovingPlatform);
    auto info = engine::JsonUtility::FromJson<PlatformDeserializedInfo>(moving.data.PlatformJson);
    ASSERT_TRUE(info.ok()) << info.error();
    // A pair in the file becomes a vector with z 0.
    EXPECT_EQ(info.value().Target, SerializedVector3(0, 2, 0));
    EXPECT_EQ(info.value().MoveType, MovementType::Loop);
    EXPECT_TRUE(moving.info.MoveOnStart);
    ASSERT_EQ(moving.info.SpawnPointsData.size(), 1u);
    ASSERT_EQ(moving.info.ObsticlesData.size(), 1u);
    // The file's word "Plant" has become an enum value here, while the Template checked below
    // keeps the file's word "Stone".
    EXPECT_EQ(moving.info.ObsticlesData[0].ObsticleType, ObstacleType::PlantObstacle);
    ASSERT_EQ(p.obsticles.size(), 1u);
    EXPECT_EQ(p.obsticles[0].data.Template, "Stone");
    EXPECT_FLOAT_EQ(p.obsticles[0].info.TargetPos.x, -5.0f);
    // One spawn point belongs to the pattern and one to the moving platform; the count takes in
    // both.
    EXPECT_EQ(p.SpawnPointCount(), 2);
}

TEST_F(PatternLibraryTest, AMalformedFileNamesTheFileTheEntryAndTheField) {
    // The first case cannot be parsed at all, so just the file name is expected. The others are
    // well-formed JSON that breaks a rule. Indices count from 0, and platforms[1] shows that a
    // good first entry does not hide a bad second one.
    const struct {
        const char* text;
        const char* expected; // a part of the error
    } cases[] = {
        {"{", "patterns/bad.json"},
        {R"({"Difficulty": "Easy"})", "field 'PatternSizeX' is missing"},
        {R"({"Difficulty": "Hardest", "PatternSizeX": 9, "platforms": []})", "'Hardest' is not one of"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "TripleStaticPlatform",
            "Position": [4.5, 0]}, {"PlatformType": "TripleStaticPlatform", "Postion": [1, 0]}]})",
         "platforms[1] (TripleStaticPlatform): unknown field 'Postion'"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "TripleStaticPlatform",
            "Position": "left"}]})",
         "platforms[0] (TripleStaticPlatform): field 'Position': expected [x, y]"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "TripleStaticPlatform",
            "Position": [4.5, 0]}], "obstacles": [{"Obsticle": "Piano", "Position": [3, 0]}]})",
         "obstacles[0]: field 'Obsticle': 'Piano' is not one of"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "SingleMovingPlatform",
            "Position": [4.5, 0], "Target": [0, 1]}]})",
         "nothing moves it"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "TripleStaticPlatform",
            "Position": [4.5, 0]}], "spawnPoints": [{"Position": [1, 1], "WhatToSpawn": "Pizza"}]})",
         "spawnPoints[0]: field 'WhatToSpawn': 'Pizza' is not one of"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "MovingWithPlayerPlatform",
            "Position": [4.5, 0], "Target": [6, 0], "Size": 4}]})",
         "field 'Size': expected a whole number from 1 to 3"},
        {R"({"Difficulty": "Easy", "PatternSizeX": 9, "Role": "Tutorial", "platforms": [{"PlatformType":
            "TripleStaticPlatform", "Position": [4.5, 0]}]})",
         "needs two zones"},
    };
    for (const auto& c : cases) {
        auto t = PatternLibrary::Parse(c.text, "patterns/bad.json", parts);
        // The test must stop here on a success, since the next lines read the error text.
        ASSERT_FALSE(t.ok()) << c.text;
        EXPECT_NE(t.error().find("patterns/bad.json"), std::string::npos) << t.error();
        EXPECT_NE(t.error().find(c.expected), std::string::npos) << t.error();
    }
}

TEST_F(PatternLibraryTest, AMalformedFileStopsTheRunFromBeingBuilt) {
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets / "patterns");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the scene loads.
    std::ofstream(assets / "patterns" / "broken_bins.json")
        << R"({"Difficulty": "Easy", "PatternSizeX": 9, "platforms": [{"PlatformType": "Triple"}]})";
    // The directory and the log capture must both be in place before the load, which looks for the
    // patterns there and logs the error while it runs.
    engine::Paths::SetAssetsDir(assets.path());
    RegisterGameScenes();
    engine::LogCapture log;
    // The load itself succeeds; the failure shows as the logged error and the absent
    // GameController.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "patterns/broken_bins.json: platforms[0]: field 'PlatformType'"));
    EXPECT_EQ(GameController::GetInstance(), nullptr); // no run
}

TEST_F(PatternLibraryTest, TheTrackNeedsItsStartTutorialAndFivePerPool) {
    testing_support::TempDir dir;
    // One body serves for all roles; its two tutorial triggers are there for the Tutorial role,
    // which is refused without two zones.
    auto write = [&](const std::string& name, const std::string& role, const std::string& difficulty) {
        std::ofstream(dir / (name + ".json"))
            << R"({"Role": ")" + role + R"(", "Difficulty": ")" + difficulty +
                   R"(", "PatternSizeX": 9, "platforms": [{"PlatformType": "TripleStaticPlatform",
                   "Position": [4.5, 0]}], "tutorialTriggers": [{"Position": [2, 3]}, {"Position": [6, 3]}]})";
    };
    write("start", "Start", "Easy");
    write("tutorial", "Tutorial", "Easy");
    // One reward pattern is enough for the later load to succeed, unlike the hard pool, which is
    // refused with four.
    write("reward", "Pool", "Reward");
    for (int i = 0; i < 5; ++i) {
        write("easy" + std::to_string(i), "Pool", "Easy");
        write("medium" + std::to_string(i), "Pool", "Medium");
    }
    for (int i = 0; i < 4; ++i)
        write("hard" + std::to_string(i), "Pool", "Hard");
    auto lib = PatternLibrary::LoadDirectory(dir.path(), "patterns", parts);
    ASSERT_FALSE(lib.ok());
    EXPECT_NE(lib.error().find("4 Hard patterns"), std::string::npos) << lib.error();
    write("hard4", "Pool", "Hard");
    lib = PatternLibrary::LoadDirectory(dir.path(), "patterns", parts);
    ASSERT_TRUE(lib.ok()) << lib.error();
    EXPECT_EQ(lib.value().HardPatterns.size(), 5u);
    // A second start pattern breaks a set that has just loaded, so there may be only one.
    write("start2", "Start", "Easy");
    lib = PatternLibrary::LoadDirectory(dir.path(), "patterns", parts);
    ASSERT_FALSE(lib.ok());
    EXPECT_NE(lib.error().find("starting pattern already"), std::string::npos) << lib.error();
}

TEST_F(PatternLibraryTest, TheShippedPatternsUseEveryKindOfPart) {
    auto loaded = PatternLibrary::Load(parts);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const PatternLibrary& lib = loaded.value();
    EXPECT_GE(lib.EasyPatterns.size(), 8u);
    EXPECT_GE(lib.MediumPatterns.size(), 8u);
    EXPECT_GE(lib.HardPatterns.size(), 8u);
    EXPECT_GE(lib.RewardPatterns.size(), 3u);
    ASSERT_TRUE(lib.TutorialPattern);
    EXPECT_EQ(lib.TutorialPattern->tutorialTriggers.size(), 2u);
    // Sets count a kind once however often it occurs, so their sizes below measure variety, not
    // quantity.
    std::set<PlatformType> platforms;
    std::set<std::string> obstacles, tags;
    std::set<PickUpType> pickUps;
    int savePlatforms = 0, rewardsWithPortals = 0;
    for (const auto& p : lib.patterns) {
        if (p->Difficulty == PatternDifficulty::Reward && !p->portals.empty())
            ++rewardsWithPortals;
        for (const auto& part : p->platforms) {
            platforms.insert(part.data.PlatformType);
            // Obstacles on a platform and those placed on the pattern itself go into the same set,
            // so use in either place counts.
            for (const auto& o : part.obsticles)
                obstacles.insert(o.data.Template);
            for (const auto& s : part.spawnPoints)
                pickUps.insert(s.info.WhatToSpawn);
        }
        for (const auto& o : p->obsticles)
            obstacles.insert(o.data.Template);
        // Late spawn points count towards the kinds of pick-up too.
        for (const auto* list : {&p->spawnPoints, &p->lateSpawnPoints})
            for (const auto& s : *list)
                pickUps.insert(s.info.WhatToSpawn);
        for (const auto& m : p->cameraMarks)
            tags.insert(m.Tag);
        savePlatforms += static_cast<int>(p->savePlatforms.size());
    }
    EXPECT_EQ(platforms.size(), 8u); // every PlatformType
    // Tied to the number of prefabs: a newly added obstacle template fails here until a shipped
    // pattern uses it.
    EXPECT_EQ(obstacles.size(), parts->ObsticlePrefabs.size()) << "an obstacle template is used nowhere";
    // An exact match: an extra tag fails just as a missing one does.
    EXPECT_EQ(tags, (std::set<std::string>{"CameraPostpone", "CameraBringCloser"}));
    EXPECT_GE(pickUps.size(), 12u);
    EXPECT_GT(savePlatforms, 10);
    EXPECT_GE(rewardsWithPortals, 2);
}

namespace {

// Splices the given array text as it is into an otherwise valid pattern 20 units wide, so a
// failure comes from the portals alone.
std::string WithPortals(const std::string& portals) {
    return R"({"Difficulty": "Reward", "PatternSizeX": 20, "platforms": [{"PlatformType": "TripleStaticPlatform",
        "Position": [4.5, 0]}, {"PlatformType": "TripleStaticPlatform", "Position": [13.5, 0]}], "portals": )" +
           portals + "}";
}

} // namespace

TEST_F(PatternLibraryTest, APortalPairIsReadAndPlacedWithItsEntryWiredToItsExit) {
    auto t = PatternLibrary::Parse(WithPortals(R"([{"Entry": [5, 0], "Exit": [12, 3]}])"), "patterns/p.json",
                                   parts);
    ASSERT_TRUE(t.ok()) << t.error();
    ASSERT_EQ(t.value()->portals.size(), 1u);
    engine::GameObject* root = t.value()->Instantiate(nullptr);
    ASSERT_NE(root, nullptr);
    // Moved only after the pair has been built and wired. The hero later lands at 112, not at 12,
    // so the exit's position has to be looked up when the portal fires.
    root->transform().SetPosition({100.0f, 0.0f, 0.0f});
    engine::Transform* pair = root->transform().Find("Portal(Clone)");
    ASSERT_NE(pair, nullptr);
    engine::Transform* entry = pair->Find("PortalA");
    engine::Transform* exit = pair->Find("PortalB");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(exit, nullptr);
    EXPECT_FLOAT_EQ(entry->position().x, 105.0f);
    EXPECT_FLOAT_EQ(exit->position().x, 112.0f);
    EXPECT_FLOAT_EQ(exit->position().y, 3.0f);
    // The entry's listeners take whatever is tagged "Player" to the exit.
    engine::GameObject* hero = engine::GameObject::Create("Hero");
    hero->SetTag("Player");
    // z is 1 here and still 1 after the jump: only x and y come from the exit.
    hero->transform().SetPosition({105.0f, 0.0f, 1.0f});
    auto* info = entry->gameObject().GetComponent<PortalInfo>();
    ASSERT_NE(info, nullptr);
    // The event is raised by hand, so the hero needs no contact with the portal.
    info->_playerTouchedPortal.Invoke();
    EXPECT_FLOAT_EQ(hero->transform().position().x, 112.0f);
    EXPECT_FLOAT_EQ(hero->transform().position().y, 3.0f);
    EXPECT_FLOAT_EQ(hero->transform().position().z, 1.0f);
}

TEST_F(PatternLibraryTest, ABadPortalNamesTheEntryAndWhatIsWrong) {
    // The distance is exit x minus entry x: 4 - 9 = -5 and 12 - 2 = 10 fall outside 1 to 8. From
    // 15 to 21 is 6, which is in range, but 21 lies past the pattern's 20 units. In the last case
    // 13 - 10 = 3 passes, so the height of 6 is what fails.
    const struct {
        const char* portals;
        const char* expected;
    } cases[] = {
        {R"([{"Entry": [5, 0]}])", "portals[0]: field 'Exit' is missing"},
        {R"([{"Entry": [5, 0], "Exit": [9, 0], "Colour": "red"}])", "portals[0]: unknown field 'Colour'"},
        {R"([{"Entry": [5, 0], "Exit": "far"}])", "portals[0]: field 'Exit': expected [x, y]"},
        // Behind its entry it would send the hero round for good; too far, he leaves the screen.
        {R"([{"Entry": [9, 0], "Exit": [4, 0]}])",
         "portals[0]: field 'Exit': -5 ahead of 'Entry', must be 1 to 8"},
        {R"([{"Entry": [2, 0], "Exit": [12, 0]}])", "field 'Exit': 10 ahead of 'Entry', must be 1 to 8"},
        {R"([{"Entry": [15, 0], "Exit": [21, 0]}])",
         "field 'Exit': both portals must lie inside the pattern"},
        {R"([{"Entry": [5, 0], "Exit": [9, 0]}, {"Entry": [10, 0], "Exit": [13, 6]}])",
         "portals[1]: field 'Exit': y 6 must be -0.5 to 4"},
    };
    for (const auto& c : cases) {
        auto t = PatternLibrary::Parse(WithPortals(c.portals), "patterns/bad.json", parts);
        ASSERT_FALSE(t.ok()) << c.portals;
        EXPECT_NE(t.error().find("patterns/bad.json: "), std::string::npos) << t.error();
        EXPECT_NE(t.error().find(c.expected), std::string::npos) << t.error();
    }
}
