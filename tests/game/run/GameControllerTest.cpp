/*
 * Checks the run controller's bookkeeping on a live run scene: pick-ups, score and coin limits,
 * difficulty steps, obstacle contacts, the save at the end of a run and running speeds. Tests call
 * gc directly and read the outcome back from it, from the hero or from the player record. Cloud
 * writes go to a recorder, so the end-of-run test can tell a created leaderboard record from later
 * updates. One test builds its own controller to use its own difficulty table, and another reloads
 * the scene after placing the application object.
 */
#include "engine/physics/BoxCollider2D.h"
#include "game/character/CharacterAnimationController.h"
#include "game/run/UIController.h"
#include "game/world/Obstacle.h"
#include "tests/game/run/RunSceneTest.h"

#include <limits>

using engine::GameObject;

namespace {

// Keeps each database call as one line of text, in call order. A whole leaderboard record reads
// "leaderboard {...}" and a single field "leaderboard name=value", so a search for "leaderboard {"
// finds creations and one for "leaderboard" finds both kinds.
struct CloudRecord : Player::IProgressCloudDatabase {
    std::vector<std::string> calls;
    void UpdateUserValue(const std::string&, const std::string& field, const engine::Json& v) override {
        calls.push_back("user " + field + "=" + v.dump());
    }
    void UpdateLeaderBoard(const LeaderBordData& d) override {
        calls.push_back("leaderboard " + engine::JsonUtility::ToJson(d));
    }
    void UpdateLeaderBordField(const std::string&, const std::string& f, const engine::Json& v) override {
        calls.push_back("leaderboard " + f + "=" + v.dump());
    }
};

class GameControllerTest : public RunSceneTest {
protected:
    /// An obstacle on the obstacle layer, touched by the run controller directly.
    Obstacle* MakeObstacle() {
        GameObject* go = GameObject::Create("Bin");
        go->SetLayer(11);
        go->transform().SetPosition({100, 0, 0});
        return go->AddComponent<Obstacle>();
    }
    // Calls the contact handler without a physics step, so the result can be read on the next
    // line. The contact point lies at the obstacle's own x of 100.
    void Hit(Obstacle& o) { gc->CharacterHitObstacle(o.gameObject(), {100.0f, 0.5f}); }
};

} // namespace

TEST_F(GameControllerTest, PickUpsScoreCoinAndPowerUpsByTheBalanceRecord) {
    const struct {
        PickUpValue value;
        bool taken;
        int score;
        int coins;
    } table[] = {
        {PickUpValue::SmallValue, true, 5, 0},       {PickUpValue::MediumValue, true, 25, 0},
        {PickUpValue::LargeValue, true, 50, 0},      {PickUpValue::HugeValue, true, 100, 0},
        {PickUpValue::CoinValue, true, 0, 1},        {PickUpValue::BoostValue, true, 0, 0},
        {static_cast<PickUpValue>(42), false, 0, 0},
    };
    // Rows share one controller, so each compares with the values read just before its own
    // pick-up: after the first two rows the score is 30 higher, and the third still expects a gain
    // of 50. The last row is a value outside the named ones: it is refused and changes nothing.
    for (const auto& row : table) {
        const int score = gc->currentScore(), coins = gc->currentCoins();
        EXPECT_EQ(gc->PublishItemPicked(row.value), row.taken) << static_cast<int>(row.value);
        EXPECT_EQ(gc->currentScore() - score, row.score) << static_cast<int>(row.value);
        EXPECT_EQ(gc->currentCoins() - coins, row.coins) << static_cast<int>(row.value);
    }
}

TEST_F(GameControllerTest, ScoreAndRunCoinsStopAtTheLargestNumberInsteadOfWrapping) {
    // Leaves room for 3 points while a small pick-up brings 5. Signed overflow is undefined in
    // C++, so the sum has to stop at the limit; the item still counts as taken.
    gc->AddScore(std::numeric_limits<int>::max() - 3);
    EXPECT_TRUE(gc->PublishItemPicked(PickUpValue::SmallValue));
    EXPECT_EQ(gc->currentScore(), std::numeric_limits<int>::max());
    gc->AddCoins(std::numeric_limits<int>::max());
    EXPECT_TRUE(gc->PublishItemPicked(PickUpValue::CoinValue));
    EXPECT_EQ(gc->currentCoins(), std::numeric_limits<int>::max());
}

TEST_F(GameControllerTest, PowerUpPickUpsAreRefusedWhileAnotherOneIsOn) {
    EXPECT_TRUE(gc->ItemPicked(PickUpValue::ShieldValue));
    EXPECT_TRUE(hero->HasShield());
    EXPECT_FALSE(gc->ItemPicked(PickUpValue::ShieldValue)); // already shielded
    EXPECT_FALSE(gc->ItemPicked(PickUpValue::MagnetValue)); // shielded
    EXPECT_FALSE(hero->MagnetActive());
    hero->TurnOffShield();
    EXPECT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    EXPECT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));  // again while on: still taken
    EXPECT_FALSE(gc->ItemPicked(PickUpValue::ShieldValue)); // the magnet is on
    gc->BoostStarted();
    EXPECT_FALSE(hero->MagnetActive()); // a boost turns the magnet off
    // The magnet is already off here, so these two refusals come from the boost itself.
    EXPECT_FALSE(gc->ItemPicked(PickUpValue::MagnetValue));
    EXPECT_FALSE(gc->ItemPicked(PickUpValue::ShieldValue));
}

TEST_F(GameControllerTest, DifficultyStepsAdvanceAtTheirScoreOneAtATime) {
    auto table = DifficultyInfoHolder::Parse(R"({"difficultyInfos": [
        {"_maxScore": 100, "_maxDifficulty": 0, "_speedMultiplier": 1.0},
        {"_maxScore": 200, "_maxDifficulty": 1, "_speedMultiplier": 1.2},
        {"_maxScore": 0, "_maxDifficulty": 2, "_speedMultiplier": 1.5}]})",
                                             "test.json");
    ASSERT_TRUE(table.ok()) << table.error();
    // A fresh controller on the test table (the scene's one already applied its step 0).
    GameObject* go = GameObject::Create("Controller");
    auto* c = go->AddComponent<GameController>();
    // Must be in place before the first GetNewDifficultyInfo(), which applies step 0 and raises
    // NewRunInfo for it.
    c->_difficultyInfo = std::make_shared<const DifficultyInfoHolder>(table.value());
    std::vector<int> raised;
    c->NewRunInfo.Add([&](const DifficultyInfo& d) { raised.push_back(d.GetDifficulty()); });
    c->GetNewDifficultyInfo();
    EXPECT_EQ(raised, (std::vector<int>{0}));
    // 99 is still below the first maximum of 100, so no event follows. One more point reaches 100,
    // and the 500 after that make 600, past the second maximum of 200.
    c->AddScore(99);
    EXPECT_EQ(raised.size(), 1u);
    c->AddScore(1); // exactly the maximum: next step
    EXPECT_EQ(raised, (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.2f);
    c->AddScore(500); // far past two thresholds: only one step
    EXPECT_EQ(raised, (std::vector<int>{0, 1, 2}));
    c->AddScore(5000);         // the final step never advances
    c->GetNewDifficultyInfo(); // past the end: nothing changes
    EXPECT_EQ(raised.size(), 3u);
    EXPECT_FLOAT_EQ(c->GetCurrentTimeScale(), 1.5f);
}

TEST_F(GameControllerTest, ObstacleContactsFollowTheHerosState) {
    StartRun();
    // Boosted: the obstacle goes, no hit.
    gc->BoostStarted();
    engine::Ref<Obstacle> first(MakeObstacle());
    Hit(*first);
    // The obstacle is gone by the end of the next frame, and the Ref then tests false.
    engine::Application::RunFrame();
    EXPECT_FALSE(first);
    EXPECT_EQ(gc->GetCurrentHp(), 1.0f);
    gc->BoostEnded(); // 2.5 s of invincibility follow
    engine::Ref<Obstacle> second(MakeObstacle());
    Hit(*second);
    EXPECT_EQ(gc->GetCurrentHp(), 1.0f); // invincible: nothing
    // Outlasts the 2.5 s of invincibility by 0.1 s; otherwise the next hit would be ignored and
    // prove nothing about the shield.
    Seconds(2.6f);
    // Shielded: the obstacle goes and the shield with it, no hit point lost.
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::ShieldValue));
    engine::Ref<Obstacle> third(MakeObstacle());
    Hit(*third);
    engine::Application::RunFrame();
    EXPECT_FALSE(third);
    EXPECT_FALSE(hero->HasShield());
    EXPECT_FALSE(hero->CanBeHitted());
    EXPECT_EQ(gc->GetCurrentHp(), 1.0f);
    Seconds(2.6f);
    EXPECT_TRUE(hero->CanBeHitted());
    // Two hit points: a knock-back; one: death.
    gc->AddHp(1);
    engine::Ref<Obstacle> fourth(MakeObstacle());
    Hit(*fourth);
    EXPECT_EQ(gc->GetCurrentHp(), 1.0f);
    EXPECT_TRUE(hero->StopedMoving());
    EXPECT_FALSE(hero->IsDead());
    Seconds(2.6f);
    // The knock-back left this obstacle standing, so it can hit again. The first contact took 2
    // points to 1, this one takes 1 to 0.
    Hit(*fourth);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(gc->GetCurrentHp(), 0.0f);
}

TEST_F(GameControllerTest, EndOfRunWritesBestScoreLeaderboardAndCoins) {
    CloudRecord cloud;
    Player::ProgressManager::SetCloudDatabaseLookup([&cloud] { return &cloud; });
    // The application object lives across scenes; the run controller finds it when the run starts.
    GameObject* app = GameObject::Create("App");
    app->SetTag("AppController");
    GameObject::DontDestroyOnLoad(app);
    // The application object has to exist before this load, and DontDestroyOnLoad carries it
    // across. The load replaces the run controller, so gc is fetched again.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
    gc = GameController::GetInstance();
    engine::Application::RunFrame();
    auto& player = Player::ProgressManager::playerData();
    player.UserId = "player-1";
    player.Currencies.Coins = 40;
    auto* ui = engine::GameObject::FindObjectOfType<UIController>();
    ASSERT_NE(ui, nullptr);

    gc->AddScore(120);
    gc->AddCoins(3);
    ui->PublishNewPlayerInfo();
    EXPECT_EQ(player.HighScore, 120);
    // 40 in the record plus 3 from the run. The result screen shows this new balance, not the
    // run's 3 coins.
    EXPECT_EQ(player.Currencies.Coins, 43);
    ASSERT_TRUE(ui->resultShown().has_value());
    EXPECT_EQ(ui->resultShown()->CurrentScore, 120);
    EXPECT_EQ(ui->resultShown()->BestScore, 120);
    EXPECT_EQ(ui->resultShown()->CurrentCoins, 43);
    ASSERT_FALSE(cloud.calls.empty());
    EXPECT_NE(cloud.calls.front().find("leaderboard {"), std::string::npos) << cloud.calls.front(); // created

    // The same score again: no leaderboard write. (The interface ends a run once; the
    // bookkeeping itself is called again here.)
    cloud.calls.clear();
    // The record already holds 120, so an equal score is no new best. Other user fields may still
    // be written.
    gc->SaveNewPlayerData();
    for (const auto& call : cloud.calls)
        EXPECT_EQ(call.find("leaderboard"), std::string::npos) << call;
    // The lookup holds a reference to the local recorder, so it must not outlast this test.
    Player::ProgressManager::SetCloudDatabaseLookup(nullptr);
}

TEST_F(GameControllerTest, WithoutTheApplicationObjectTheEndOfRunWritesNothingButShowsTheResult) {
    auto& player = Player::ProgressManager::playerData();
    gc->AddScore(500);
    gc->AddCoins(3);
    auto* ui = engine::GameObject::FindObjectOfType<UIController>();
    ui->PublishNewPlayerInfo();
    // The record stays at 0 while the result below shows 500 and 3, so the result is worked out
    // from the run and not read back from the record.
    EXPECT_EQ(player.HighScore, 0);
    EXPECT_EQ(player.Currencies.Coins, 0);
    ASSERT_TRUE(ui->resultShown().has_value());
    EXPECT_EQ(ui->resultShown()->CurrentScore, 500);
    EXPECT_EQ(ui->resultShown()->BestScore, 500);
    EXPECT_EQ(ui->resultShown()->CurrentCoins, 3);
}

TEST_F(GameControllerTest, RunningSpeedsFollowBoostAndFloating) {
    EXPECT_FLOAT_EQ(gc->GetMoveSpeed(false), 6.0f);
    EXPECT_FLOAT_EQ(gc->GetMoveSpeed(true), 10.0f);
    gc->BoostStarted();
    // A boost makes the plain speed one and a half times as high: 6 becomes 9.
    EXPECT_FLOAT_EQ(gc->GetMoveSpeed(false), 9.0f);
}
