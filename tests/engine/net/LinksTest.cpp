/*
 * Checks which links OpenURL hands to the launcher and which it refuses, and that RunProgram
 * starts a process with its arguments untouched. The fixture swaps the launcher for a recorder, so
 * the link tests can compare the exact argument list and choose the result the launch reports. The
 * last test does without the fixture and runs real programs.
 */
#include "engine/net/Links.h"

#include "engine/core/Log.h"
#include "tests/support/EngineTest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace engine;

namespace {

/// OpenURL with a launcher that records what it would have started, so no browser opens.
class LinksTest : public ::testing::Test {
protected:
    // The lambda reads _launchResult when it is called, not when it is installed, so a test can
    // still change the outcome after SetUp.
    void SetUp() override {
        Links::SetLauncher([this](const std::vector<std::string>& argv) {
            _launched.push_back(argv);
            return _launchResult;
        });
    }
    // The installed lambda points at this fixture, which is about to be destroyed, so it must be
    // replaced here.
    void TearDown() override { Links::SetLauncher({}); }

    std::vector<std::vector<std::string>> _launched;
    Status _launchResult = Status::Ok();
};

TEST_F(LinksTest, HttpHttpsAndMarketLinksGoToXdgOpenAsOneArgument) {
    const std::string links[] = {
        "https://play.example.com/store/apps/details?id=com.zorv.pawbolt&hl=en",
        "http://store.example.com/store/apps/details?id=com.zorv.pawbolt",
        "market://details?id=com.zorv.pawbolt",
        "HTTPS://Example.COM/a%20b#top",
        "https://[::1]:8080/path/~user/+x,y=z*@",
    };
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(Links::OpenURL(link).ok());
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // launched.
        ASSERT_FALSE(_launched.empty());
        EXPECT_EQ(_launched.back(), (std::vector<std::string>{"xdg-open", link}));
    }
    EXPECT_EQ(_launched.size(), std::size(links));
}

TEST_F(LinksTest, OtherSchemesAndShellMetacharactersAreRefusedWithAWarning) {
    struct Case {
        std::string link;
        const char* reason;
    };
    // Each link is paired with a fragment of the error it must produce. The last one is 20 + 5000
    // = 5020 characters, past the limit of 4096, and the one before it ends in a two-byte UTF-8
    // letter.
    const Case cases[] = {
        {"file:///etc/passwd", "has the scheme 'file'"},
        {"javascript:alert(1)", "has the scheme 'javascript'"},
        {"ftp://example.com/x", "has the scheme 'ftp'"},
        {"mailto:someone@example.com", "has the scheme 'mailto'"},
        {"example.com/page", "has no scheme"},
        {"--help", "has no scheme"},
        {"", "is empty"},
        {"https:example.com", "must continue with \"//\""},
        {"https:///path", "names no host"},
        {"market://", "is empty after 'market://'"},
        {"https://example.com/a b", "contains a space"},
        {"https://example.com/`id`", "contains the character '`'"},
        {"https://example.com/$(id)", "contains the character '$'"},
        {"https://example.com/;rm", "contains the character ';'"},
        {"https://example.com/a|b", "contains the character '|'"},
        {"https://example.com/>out", "contains the character '>'"},
        {"https://example.com/'q'", "contains the character '''"},
        {"https://example.com/\"q\"", "contains the character '\"'"},
        {"https://example.com/a\\b", "contains the character '\\'"},
        {"https://example.com/a\nb", "contains a control character"},
        {"https://example.com/%zz", "not followed by two hexadecimal digits"},
        {"https://example.com/caf\xc3\xa9", "contains a non-ASCII byte"},
        {"https://example.com/" + std::string(5000, 'a'), "longer than 4096"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters so that the 5020-character link does not flood the output of a
        // failure.
        SCOPED_TRACE(c.link.substr(0, 60));
        LogCapture log;
        const Status st = Links::OpenURL(c.link);
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().find(c.reason), std::string::npos) << st.error();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused"));
    }
    // Checked once after the loop: not one of the refused links may have reached the launcher.
    EXPECT_TRUE(_launched.empty());
}

TEST_F(LinksTest, AFailedLaunchIsAnErrorSoCallersCanFallBack) {
    // The link itself is acceptable here, so the error can only come from the launch. It must come
    // back word for word, while the link appears in the warning.
    _launchResult = Status::Fail("'xdg-open' exited with status 4");
    LogCapture log;
    const Status st = Links::OpenURL("market://details?id=com.zorv.pawbolt");
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "'xdg-open' exited with status 4");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "market://details?id=com.zorv.pawbolt"));
}

TEST(Links, RunProgramPassesEachArgumentAsIsWithoutAShell) {
    testing_support::TempDir dir;
    // A shell that parsed this text would split it at & ; and |, run both substitutions and drop
    // what follows the #. The touch would then leave a file named pwned behind.
    const std::string tricky = "https://x.example/?a=1&b=2;$(touch pwned)`id`|cat #frag";
    // The word "sh" after the script text becomes $0, which makes the tricky text $1 and this path
    // $2.
    const auto out = dir / "argument.txt";
    // The program (a shell here, to write its argument out) gets the text as its $1, unparsed.
    ASSERT_TRUE(
        Links::RunProgram({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out.string()}).ok());
    std::stringstream written;
    written << std::ifstream(out).rdbuf();
    EXPECT_EQ(written.str(), tricky);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    // touch with a relative name writes to the child's working directory, so the test's own
    // current directory is checked as well as the temporary one.
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    // Two different failures: a program that runs and exits with 1, and one that cannot be started
    // at all. Their messages must tell them apart.
    const Status failed = Links::RunProgram({"false"});
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("exited with status 1"), std::string::npos) << failed.error();
    const Status missing = Links::RunProgram({"pawbolt-no-such-program"});
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("could not be started"), std::string::npos) << missing.error();
}

} // namespace
