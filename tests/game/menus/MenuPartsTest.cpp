/*
 * Checks single menu pieces wired up by hand, and the way the game program ends on bad data. The
 * fixture loads the small "TestScene", so the tests create the objects they need, set the
 * references a scene would set, and step frames to watch the result. The last test uses no
 * fixture: it assembles an assets directory of its own, runs the game as a child process and reads
 * its exit code and its report file.
 */
#include "engine/anim/Armature.h"
#include "engine/core/Transform.h"
#include "engine/io/Json.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menus/FrontendPlayerController.h"
#include "game/menus/FrontendToggleButton.h"
#include "game/menus/LabelCoins.h"
#include "tests/game/menus/MenuSceneTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace engine;

namespace {

class MenuPartsTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        ASSERT_TRUE(SceneManager::LoadSceneNow("TestScene"));
    }
};

TEST_F(MenuPartsTest, AToggleSlidesItsKnobInATenthOfASecondAndASecondPressStartsFromWhereTheKnobIs) {
    RectTransform* root = RectTransform::Create("Toggle");
    RectTransform* knob = RectTransform::Create("Knob", &root->transform());
    auto* image = RectTransform::Create("Back", &root->transform())->gameObject().AddComponent<Image>();
    auto* on = RectTransform::Create("On", &root->transform())->gameObject().AddComponent<Text>();
    auto* off = RectTransform::Create("Off", &root->transform())->gameObject().AddComponent<Text>();
    auto* toggle = root->gameObject().AddComponent<FrontendToggleButton>();
    toggle->toggle = knob;
    toggle->OnText = on;
    toggle->OffText = off;
    toggle->SwitchOnOffImages = {image};
    std::vector<bool> changes;
    // Collects the raised states in order, so the test can tell a silent change from an announced
    // one.
    toggle->StateChanged.Add([&changes](bool s) { changes.push_back(s); });
    toggle->SetState(true);
    // Ten frames at 60 a second are about 0.17 s, longer than the 0.1 s slide, so the knob is at
    // rest when it is compared.
    Application::RunFrames(10);
    EXPECT_EQ(knob->anchoredPosition(), toggle->togglePositionOn);
    EXPECT_TRUE(changes.empty()) << "SetState raises nothing";

    toggle->ChangeState(); // to off
    EXPECT_FALSE(toggle->currentState);
    EXPECT_TRUE(off->enabled());
    EXPECT_FALSE(on->enabled());
    Application::RunFrames(3); // 0.05 s: half way
    const Vector2 mid = knob->anchoredPosition();
    // Both bounds are strict: a knob that has not moved, or one that jumped straight to its
    // target, fails here.
    EXPECT_GT(mid.x, toggle->togglePositionOff.x);
    EXPECT_LT(mid.x, toggle->togglePositionOn.x);
    toggle->ChangeState(); // back to on before the first move ended
    Application::RunFrame();
    // One frame is a sixth of the slide. A move restarted from the off side would have the knob
    // about a sixth of the way, left of the half-way point in mid.
    EXPECT_GT(knob->anchoredPosition().x, mid.x) << "the second move starts where the knob is";
    Application::RunFrames(10);
    EXPECT_EQ(knob->anchoredPosition(), toggle->togglePositionOn) << "the last step lands on the target";
    EXPECT_EQ(image->color(), toggle->settingToggleBgOn);
    // Two presses give two entries, off and then on; the SetState call before them added none.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    toggle->SetState(false);
    Application::RunFrames(10);
    EXPECT_EQ(image->color(), toggle->settingToggleBgOff);
}

TEST_F(MenuPartsTest, AMenuCatPlaysItsTapOnceAndIdlesAgainAndTheCoinsLabelFollowsTheCoins) {
    GameObject* cat = GameObject::Create("Cat");
    auto* armature = cat->AddComponent<Armature>();
    ASSERT_TRUE(armature->Load("armatures/Hero.json", "MainCat"));
    armature->Play("Idle");
    auto* tap = cat->AddComponent<FrontendPlayerController>();
    tap->_armatureComponent = armature;
    Application::RunFrame();
    tap->PlayTapAnimation();
    EXPECT_TRUE(tap->tapPlaying());
    EXPECT_EQ(armature->lastAnimationState().name, "Hit_action");
    Application::RunFrames(10);
    tap->PlayTapAnimation(); // still playing: nothing starts again
    // No frame runs between the second tap and this check, so a restarted clip would stand near 0
    // instead of about 0.17 s.
    EXPECT_GT(armature->lastAnimationState().currentTime, 0.1f);
    // With the ten frames before, this is about 0.67 s since the tap, enough for the clip to end
    // and the idle one to take over.
    Application::RunFrames(30);
    EXPECT_FALSE(tap->tapPlaying());
    EXPECT_EQ(armature->lastAnimationState().name, "Idle");

    Player::ProgressManager::AddCoins(12);
    // Made as a scene would: the reference is set before the label is first enabled.
    auto* label = RectTransform::Create("Coins")->gameObject().AddComponent<Text>();
    // While the object is inactive the added component is not enabled yet, which leaves time to
    // set _coinsText. Activating it then shows the 12 coins already there, without waiting for a
    // change.
    label->gameObject().SetActive(false);
    label->gameObject().AddComponent<LabelCoins>()->_coinsText = label;
    label->gameObject().SetActive(true);
    EXPECT_EQ(label->text(), "12");
    Player::ProgressManager::AddCoins(30);
    EXPECT_EQ(label->text(), "42");
    // Destroys at once rather than at the end of the frame, so the label must have dropped its
    // subscription before the next coins are added.
    Object::DestroyImmediate(&label->gameObject());
    Player::ProgressManager::AddCoins(1); // reaches no destroyed label
    EXPECT_FALSE(Player::ProgressManager::OnCoinsChanged.HasSubscribers());
}

} // namespace

namespace {

/// A bad skins file: the menus are not built and a headless run ends with 1, naming the file.
TEST(MenusProgram, ABadSkinsFileEndsAHeadlessRunWithOneNamingTheFileAndEntry) {
    namespace fs = std::filesystem;
    testing_support::TempDir assets;
    const fs::path real = testing_support::SourceDir() / "assets";
    // Everything but the data directory is linked. Linking data too would make the skins.json
    // written below land in the source tree, so its files are copied one by one.
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "data")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    fs::create_directory(assets / "data");
    for (const auto& entry : fs::directory_iterator(real / "data"))
        if (entry.path().filename() != "skins.json")
            fs::copy_file(entry.path(), assets / "data" / entry.path().filename());
    // The first entry is a valid skin and the second, at index 1, is not, so the error has to name
    // skins[1] and not just the file.
    std::ofstream(assets / "data" / "skins.json")
        << R"({"skins": [{"Skin": "MainCat", "Price": 0, "Title": "Ginger"}, {"Skin": "Tiger", "Price": 5, "Title": "T"}]})";
    const fs::path report = assets / "report.json";
    // The assignment in front of the command sets the assets directory for the child process
    // alone; this test's own environment stays as it was.
    const std::string cmd = "PAWBOLT_ASSETS_DIR=" + assets.path().string() + " " +
                            (testing_support::BinaryDir() / "game" / "pawbolt").string() +
                            " --headless --no-render --scene Frontend --frames 30 --data-dir " +
                            assets.path().string() + " --report " + report.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS has a meaning only once
    // WIFEXITED holds, so this check comes first and stops the test.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::ParseJson(text.str());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const std::string firstError = parsed.value()["firstErrors"][0].get<std::string>();
    // Searches for a part of the message, so text before or after it, such as a directory, does
    // not matter.
    EXPECT_NE(firstError.find("data/skins.json: skins[1]: \"Skin\" 'Tiger' is not a skin"), std::string::npos)
        << firstError;
}

} // namespace
