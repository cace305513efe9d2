/*
 * Runs the render module through whole frames and checks what comes out: screenshots on disk, the
 * reported screen size, the mode that draws nothing, and the command line options behind these
 * settings. Tests of pixels use the shared fixture's small target, while two other fixtures add a
 * module with their own options before the engine starts. Saved pictures are loaded back as
 * textures, whose rows run opposite to those of a captured frame. The command line test changes
 * global options and restores them at its end.
 */
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using namespace render_test;

namespace {

class RenderModuleTest : public RenderFixture {};

TEST_F(RenderModuleTest, ScreenshotIsWrittenAtTheEndOfTheFrame) {
    // At 10 pixels per unit the square covers pixels 70 to 89 across and 50 to 69 up, so (80, 60)
    // is inside it and (5, 5) is background.
    SpriteAt({0.0f, 0.0f, 0.0f}, Solid(20, 20, kGreen));
    const std::string file = (_dataDir / "shots" / "one.png").string();
    ScreenCapture::CaptureScreenshot(file);
    Application::RunFrame();
    ASSERT_TRUE(std::filesystem::exists(file));
    auto t = Texture::Load(file);
    ASSERT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->width(), 160);
    EXPECT_EQ(t->GetPixel(80, 60), kGreen); // image rows run top down; the square is centred
    EXPECT_EQ(t->GetPixel(5, 5), kBlack);
}

TEST_F(RenderModuleTest, AScreenshotWrittenStraightFromTheFramebufferHoldsEveryPixelOfTheFrame) {
    // Every pixel different, some see-through over others: a frame that the PNG's pieces (of
    // rows compressed side by side) must join without losing or moving a row.
    std::vector<Color32> px;
    // Red holds the column and green twice the row, at most 89 x 2 = 178, so neither wraps in a
    // byte and a misplaced pixel cannot match by chance. Alpha runs from 120 to 255.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 150; ++x)
            px.push_back({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 2),
                          static_cast<std::uint8_t>((x * y) % 251),
                          static_cast<std::uint8_t>(120 + (x + y) % 136)});
    SpriteAt({0.0f, 0.0f, 0.0f}, Texture::FromPixels(150, 90, px, "gradient"));
    // Centred on pixel (100, 70) and nearer the camera than the gradient, so the frame also holds
    // blended colours.
    SpriteAt({2.0f, 1.0f, -1.0f}, Solid(40, 30, {250, 40, 10, 128}));
    Application::RunFrame();
    const Result<Pixels> frame = ScreenCapture::CaptureNow();
    ASSERT_TRUE(frame.ok()) << frame.error();
    const std::string file = (_dataDir / "shots" / "straight.png").string();
    // No frame runs between the capture and the save, so both must show the same picture.
    const Status saved = ScreenCapture::SaveNow(file);
    ASSERT_TRUE(saved.ok()) << saved.error();
    auto t = Texture::Load(file);
    ASSERT_FALSE(t->isPlaceholder()) << t->error();
    ASSERT_EQ(t->width(), 160);
    ASSERT_EQ(t->height(), 120);
    // Mismatches are counted so that a broken picture gives one failure instead of up to 19200.
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            wrong += t->GetPixel(x, y) == frame->GetPixel(x, 119 - y) ? 0 : 1; // file rows run top down
    EXPECT_EQ(wrong, 0);

    // A place that cannot be written is an error naming the file.
    std::ofstream(_dataDir / "taken") << "a file, not a folder";
    // A plain file stands where the folder would have to be, so the write fails whatever rights
    // the user has.
    const std::string bad = (_dataDir / "taken" / "shot.png").string();
    const Status failed = ScreenCapture::SaveNow(bad);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find(bad), std::string::npos) << failed.error();
}

TEST_F(RenderModuleTest, TargetSizeReachesScreenAndOffscreenRendererIsSoftware) {
    auto* module = Application::GetModule<RenderModule>();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(module->isDrawing());
    EXPECT_EQ(module->rendererName(), "software");
    EXPECT_EQ(Screen::width(), 160);
    EXPECT_EQ(Screen::height(), 120);
}

class ScreenshotEveryTest : public testing_support::EngineTest {
protected:
    // The module goes in before the base SetUp so that it is there when the engine starts.
    // _dataDir is already used at this point.
    void SetUp() override {
        RenderOptions o;
        o.width = 32;
        o.height = 24;
        o.screenshotEvery = 2;
        o.screenshotDir = (_dataDir / "frames").string();
        o.screenshotPath = (_dataDir / "last.png").string();
        Application::AddModule(std::make_unique<RenderModule>(o));
        EngineTest::SetUp();
    }
    // Modules are cleared only after the shutdown, because the exit screenshot is written during
    // it.
    void TearDown() override {
        EngineTest::TearDown(); // a second shutdown is harmless
        Application::ClearModules();
        Screen::Reset();
    }
};

TEST_F(ScreenshotEveryTest, EveryNthFrameAndTheLastAtExit) {
    // With N = 2, five frames give files for frames 2 and 4; the exit picture must not exist yet.
    Application::RunFrames(5);
    EXPECT_TRUE(std::filesystem::exists(_dataDir / "frames" / "frame_000002.png"));
    EXPECT_TRUE(std::filesystem::exists(_dataDir / "frames" / "frame_000004.png"));
    EXPECT_FALSE(std::filesystem::exists(_dataDir / "frames" / "frame_000003.png"));
    EXPECT_FALSE(std::filesystem::exists(_dataDir / "last.png"));
    EngineTest::TearDown(); // shutdown writes the exit screenshot
    EXPECT_TRUE(std::filesystem::exists(_dataDir / "last.png"));
}

class NoRenderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        RenderOptions o;
        o.noRender = true;
        Application::AddModule(std::make_unique<RenderModule>(o));
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
        Screen::Reset();
    }
};

TEST_F(NoRenderTest, DrawsNothingButCamerasStillWork) {
    GameObject* go = GameObject::Create("cam");
    auto* cam = go->AddComponent<Camera>();
    go->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(Texture::Placeholder(), 10.0f));
    Application::RunFrames(2);
    EXPECT_FALSE(Application::GetModule<RenderModule>()->isDrawing());
    EXPECT_FALSE(ScreenCapture::CaptureNow().ok());
    // The options give no size here, so the screen reports 1280 x 720 and the conversion below has
    // a valid size to work with.
    EXPECT_EQ(Screen::width(), 1280);
    // The top edge of the view lies one orthographic size above the camera, which is still at y =
    // 0 with its initial size of 5.
    EXPECT_FLOAT_EQ(cam->ScreenToWorldPoint({1280.0f, 720.0f, 0.0f}).y, 5.0f);
}

TEST(RenderOptions, CommandLineSetsAndRejectsValues) {
    // The parser must know the render options before any line is parsed; ClearExtraOptions at the
    // end takes them out again.
    RegisterRenderOptions();
    struct Case {
        std::vector<std::string> args;
        const char* error; // nullptr when the line is fine
    };
    // The bad lines cover a value out of range, a missing second value, a size without its height
    // and an option with no value at all.
    const Case cases[] = {
        {{"--screenshot-every", "10", "/tmp/shots", "--no-render"}, nullptr},
        {{"--window-size", "800x600", "--fullscreen", "--screenshot", "/tmp/a.png"}, nullptr},
        {{"--screenshot-every", "0", "dir"}, "--screenshot-every: N must be"},
        {{"--screenshot-every", "5"}, "--screenshot-every needs N DIR"},
        {{"--window-size", "800x"}, "--window-size: needs a size"},
        {{"--screenshot"}, "--screenshot needs PATH"},
    };
    for (const Case& c : cases) {
        // Parsed values land in one global object, so it is reset to keep one case from leaking
        // into the next.
        CommandLineRenderOptions() = RenderOptions{};
        const auto parsed = CommandLine::Parse(c.args);
        if (c.error == nullptr) {
            EXPECT_TRUE(parsed.ok()) << parsed.error();
        } else {
            ASSERT_FALSE(parsed.ok()) << c.args[0];
            EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
        }
    }
    CommandLineRenderOptions() = RenderOptions{};
    ASSERT_TRUE(
        CommandLine::Parse({"--screenshot-every", "10", "/tmp/shots", "--window-size", "800x600"}).ok());
    EXPECT_EQ(CommandLineRenderOptions().screenshotEvery, 10);
    EXPECT_EQ(CommandLineRenderOptions().screenshotDir, "/tmp/shots");
    EXPECT_EQ(CommandLineRenderOptions().width, 800);
    EXPECT_EQ(CommandLineRenderOptions().height, 600);
    CommandLineRenderOptions() = RenderOptions{};
    CommandLine::ClearExtraOptions();
}

} // namespace
