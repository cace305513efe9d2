/*
 * Serves a Remote Config template from a file through the fetch call and checks what clients
 * receive as the file changes. The fixture writes a small template to a temporary file before the
 * server starts, and tests rewrite that file while the server runs or point the options elsewhere
 * and restart. Unusable files are tried at two moments: during a run, where the last good template
 * stays in use, and at start, which must fail. The last test reads the project's own template
 * directly, without a fetch.
 */
#include "server/remote_config/RemoteConfigTemplate.h"

#include "tests/server/support/ServerFixture.h"

#include <fstream>
#include <thread>

namespace {

using server_test::ServerFixture;

class RemoteConfigTemplateTest : public ServerFixture {
protected:
    void SetUp() override {
        std::random_device random; // ctest runs the cases as parallel processes
        _templateFile = std::filesystem::temp_directory_path() /
                        ("pawbolt-rc-" + std::to_string(random()) + std::to_string(random()) + ".json");
        // Written before the base SetUp, which starts the server and so needs the path in the
        // options. The text covers a plain parameter, one inside a group and one with
        // useInAppDefault, which carries no value to serve.
        WriteTemplate(R"({"parameters": {
            "maxLeaderbordItems": {"defaultValue": {"value": "25"}, "valueType": "NUMBER"},
            "storeUrl": {"defaultValue": {"useInAppDefault": true}}},
          "parameterGroups": {"pickups": {"parameters": {
            "pickUpsValue": {"defaultValue": {"value": "{\"COIN\":2}"}, "valueType": "JSON"}}}},
          "version": {"versionNumber": "7"}})");
        ServerFixture::SetUp();
    }
    void TearDown() override {
        ServerFixture::TearDown();
        // The template lies outside the fixture's folder, so the base TearDown does not remove it.
        // By now the server that reads it is gone.
        std::filesystem::remove(_templateFile);
    }
    void WriteTemplate(const std::string& text) {
        std::ofstream(_templateFile) << text;
        // A later edit in the same clock tick would look unchanged to the file-time check.
        const auto stamp = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++_edits);
        // The stream above is a temporary that closes at the end of its statement, so no late
        // write can replace this stamp. The first edit is stamped one second ahead, the second
        // two, and so on, which keeps each stamp newer than the last.
        std::filesystem::last_write_time(_templateFile, stamp);
        // A running server is expected to notice the new content by itself; the option matters for
        // servers created later.
        Options().remoteConfigFile = _templateFile;
    }
    Answer Fetch(const std::string& etag = "") {
        httplib::Headers headers;
        // Without an ETag the header is left out altogether, so the call acts as a client's first
        // fetch.
        if (!etag.empty())
            headers.emplace("If-None-Match", etag);
        return PostJson("/v1/projects/pawbolt-local/namespaces/firebase:fetch?key=k",
                        {{"appInstanceId", "install-1"}, {"appId", "1:1:android:1"}}, headers);
    }
    static std::string ETag(const Answer& answer) {
        // Gives an empty text when the header is missing, which the tests can tell from a real
        // tag.
        const auto it = answer.headers.find("ETag");
        return it == answer.headers.end() ? "" : it->second;
    }

    std::filesystem::path _templateFile;
    int _edits = 0;
};

TEST_F(RemoteConfigTemplateTest, FetchServesTheTemplateAndNoChangeForTheSameETag) {
    const auto first = Fetch();
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["state"], "UPDATE");
    EXPECT_EQ(first.body["templateVersion"], "7");
    // The grouped parameter appears beside the plain one under its bare name, and storeUrl is
    // absent because it has no value. Values stay text, even for NUMBER and JSON.
    EXPECT_EQ(first.body["entries"],
              nlohmann::json({{"maxLeaderbordItems", "25"}, {"pickUpsValue", "{\"COIN\":2}"}}));
    ASSERT_FALSE(ETag(first).empty());

    const auto again = Fetch(ETag(first));
    EXPECT_EQ(again.body["state"], "NO_CHANGE");
    EXPECT_FALSE(again.body.contains("entries"));

    const auto emulatorLayout =
        PostJson("/firebaseremoteconfig.googleapis.com/v1/projects/pawbolt-local/namespaces/firebase:fetch",
                 nlohmann::json::object());
    EXPECT_EQ(emulatorLayout.body["state"], "UPDATE");
    EXPECT_EQ(PostJson("/v1/projects/p/namespaces/other:fetch", nlohmann::json::object()).status, 404);
}

TEST_F(RemoteConfigTemplateTest, AnEditedFileIsServedAndABadEditKeepsTheLastGoodOne) {
    const std::string etag = ETag(Fetch());
    WriteTemplate(R"({"parameters": {"maxLeaderbordItems": {"defaultValue": {"value": "30"}}}})");
    // No restart comes before this fetch. The old ETag no longer matches, so the answer is a full
    // UPDATE.
    const auto edited = Fetch(etag);
    EXPECT_EQ(edited.body["state"], "UPDATE");
    EXPECT_EQ(edited.body["entries"]["maxLeaderbordItems"], "30");

    // Here 30 is a JSON number where the value must be text, so the file is refused as a whole.
    // The entry and the ETag of the previous edit must both survive.
    WriteTemplate(R"({"parameters": {"maxLeaderbordItems": {"defaultValue": {"value": 30}}}})");
    const auto kept = Fetch();
    EXPECT_EQ(kept.body["entries"]["maxLeaderbordItems"], "30");
    EXPECT_EQ(ETag(kept), ETag(edited));
}

TEST_F(RemoteConfigTemplateTest, AFileThatCannotBeUsedStopsTheStartNamingTheParameter) {
    struct Case {
        const char* text;
        const char* messagePart;
    };
    const Case cases[] = {
        {R"({"parameters": {"maxLeaderbordItems": {"defaultValue": {"value": "many"}, "valueType": "NUMBER"}}})",
         "parameters.maxLeaderbordItems: the value \"many\" is not a number"},
        {R"({"parameters": {"pickUpsValue": {"defaultValue": {"value": "{oops"}, "valueType": "JSON"}}})",
         "parameters.pickUpsValue: the value is not JSON"},
        {R"({"parameters": {"x": {"value": "1"}}})", "parameters.x: expected \"defaultValue\""},
        {R"({"parameters": {"x": {"defaultValue": {"value": "1"}, "valueType": "DATE"}}})",
         "unknown valueType"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (const auto& c : cases) {
        WriteTemplate(c.text);
        // A separate server per text, because the fixture's own has already started with a good
        // template. Start must return false and name both the parameter or problem and the file.
        server::PawboltServer broken(Options());
        std::string error;
        EXPECT_FALSE(broken.Start(error)) << c.text;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.text << " gave: " << error;
        EXPECT_NE(error.find(_templateFile.string()), std::string::npos) << error;
    }
}

TEST_F(RemoteConfigTemplateTest, NoFileServesNoTemplate) {
    // A file that does not exist is no error, unlike one that cannot be used: Restart still
    // succeeds and the fetch reports NO_TEMPLATE.
    Options().remoteConfigFile = _dir / "missing.json";
    Restart();
    EXPECT_EQ(Fetch().body["state"], "NO_TEMPLATE");
}

TEST_F(RemoteConfigTemplateTest, TheProjectTemplateCarriesTheBalanceRecordKeys) {
    std::ifstream in(std::string(PAWBOLT_SOURCE_DIR) + "/assets/cloud/remote-config.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string version;
    // The name argument labels the text, which is passed in already read; version is filled by the
    // call and not checked here.
    const auto entries = server::RemoteConfigTemplate::ReadEntries(text.str(), "remote-config.json", version);
    EXPECT_EQ(entries.at("maxLeaderbordItems"), "20");
    EXPECT_EQ(entries.at("sessionsToSkipIntro"), "3");
    // JSON parameters are served as text, so the value needs its own parse.
    EXPECT_EQ(nlohmann::json::parse(entries.at("pickUpsValue"))["COIN"], 1);
    EXPECT_FALSE(entries.contains("storeUrl"));
}

} // namespace
