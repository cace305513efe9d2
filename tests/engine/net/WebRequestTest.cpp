/*
 * Drives WebRequest against a local HTTP server through success, HTTP errors, network errors,
 * aborts and destroyed owners. The transfer runs in the background, and its completion is posted
 * to the main thread, where the frame loop delivers it. RunFramesUntil therefore lets requests
 * finish, while WaitFor runs no frames and holds a finished request just before delivery. Handlers
 * run on server threads and report back through atomic flags.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/io/Settings.h"
#include "engine/net/NetModule.h"
#include "engine/tasks/MainThread.h"
#include "tests/engine/net/LocalServer.h"
#include "tests/support/EngineTest.h"

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace engine;
using net_test::LocalServer;
using net_test::RunFramesUntil;
using net_test::WaitFor;
using namespace std::chrono_literals;

namespace {

/// Destroys another object at once in its first Update.
class DestroyInUpdate : public Component {
public:
    Ref<GameObject> target;
    // Update runs again in later frames, when the target is already gone, hence the test before
    // each use.
    void Update() override {
        if (target)
            Object::DestroyImmediate(target.get());
    }
};

/// A headless engine with the net module and a local server whose routes answer the tests.
class WebRequestTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The net module checks the local server as its cloud host.
        std::ofstream(_settings) << R"({"cloud": {"host": ")" << _server.Url("") << R"("}})";
        // The settings file and the module must both exist before the engine starts in the base
        // SetUp.
        Application::AddModule(std::make_unique<NetModule>());
        EngineTest::SetUp();
    }
    AppOptions Options() const override {
        AppOptions o = EngineTest::Options();
        o.settingsFile = _settings.string();
        return o;
    }
    void TearDown() override {
        // The engine shuts down while its modules still exist; only then are they dropped.
        EngineTest::TearDown();
        Application::ClearModules();
    }

    // Makes 5 MiB in which neighbouring 4096-byte blocks differ. i * 7 alone repeats every 256
    // bytes, so all blocks would be equal; i / 4096 shifts each by one. Byte 0 is 0, while byte
    // 4096 is 28672 + 1, whose low eight bits are 1. A lost or swapped block therefore shows up.
    static std::string Big() {
        std::string big(5 * 1024 * 1024, '\0');
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
        return big;
    }

    std::filesystem::path _settings = _dataDir / "settings.json";
    // Both flags are written on a server thread and read by the test. They are declared before
    // _server because members are destroyed in reverse order: the server joins its thread while
    // the flags its handlers use are still alive.
    std::atomic<bool> _streamStarted{false};
    std::atomic<bool> _clientGone{false};
    LocalServer _server{[this](httplib::Server& s, std::atomic<bool>& stopping) {
        s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Served-By", "local");
            res.set_content("hello " + req.get_header_value("X-Player"), "text/plain");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"error\":\"oops\"}", "application/json");
        });
        s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            // Holds each byte value once. The zero byte comes first, so code that treats the body
            // as a C string would lose everything.
            std::string all(256, '\0');
            for (int i = 0; i < 256; ++i)
                all[i] = static_cast<char>(i);
            res.set_content(all, "application/octet-stream");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Big(), "application/octet-stream");
        });
        // Puts method, content type and body into one line, so that a single comparison checks all
        // three.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                            "text/plain");
        };
        s.Put("/echo", echo);
        s.Patch("/echo", echo);
        s.Post("/echo", echo);
        s.Get("/stall", [&stopping](const httplib::Request&, httplib::Response& res) {
            // Waits up to 300 times 10 ms, or 3 seconds, but gives up once the server is stopping,
            // so that tearing it down is not held up.
            for (int i = 0; i < 300 && !stopping; ++i)
                std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        s.Get("/stream", [this, &stopping](const httplib::Request&, httplib::Response& res) {
            // The provider is called again and again and sends one byte each time, so the response
            // never ends by itself. It stops only when the server shuts down or the client leaves.
            res.set_chunked_content_provider("text/plain",
                                             [this, &stopping](std::size_t, httplib::DataSink& sink) {
                                                 if (stopping) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 _streamStarted = true;
                                                 std::this_thread::sleep_for(10ms);
                                                 // The client hung up: either the socket says so
                                                 // or the write after its close fails.
                                                 if (!sink.is_writable() || !sink.write("x", 1)) {
                                                     _clientGone = true;
                                                     // Returning false tells httplib to abandon the
                                                     // response, which ends the calls to this provider.
                                                     return false;
                                                 }
                                                 return true;
                                             });
        });
    }};
};

TEST_F(WebRequestTest, AGetDeliversStatusHeadersAndText) {
    auto request = WebRequest::Get(_server.Url("/hello"));
    request->SetRequestHeader("X-Player", "Zezud");
    request->Send();
    ASSERT_TRUE(RunFramesUntil([&] { return request->isDone(); }));
    EXPECT_FALSE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_EQ(request->responseCode(), 200);
    // The route repeats the X-Player header in its answer, so the name here shows that the request
    // header was sent.
    EXPECT_EQ(request->text(), "hello Zezud");
    // The server sent "X-Served-By"; the lower-case lookup must find it all the same.
    EXPECT_EQ(request->GetResponseHeader("x-served-by"), "local");
    EXPECT_EQ(request->error(), "");
}

TEST_F(WebRequestTest, PutPatchAndPostSendTheirBodyAndContentType) {
    // The explicit length of 10 counts seven characters of JSON and three raw bytes. Without it
    // the string would end at the zero byte, after seven.
    const std::string binary("{\"a\":1}\0\xff\x01", 10);
    struct Case {
        std::shared_ptr<WebRequest> request;
        std::string expected;
    };
    Case cases[] = {
        {WebRequest::Put(_server.Url("/echo"), "{\"coins\":5}", "application/json"),
         "PUT|application/json|{\"coins\":5}"},
        {WebRequest::Patch(_server.Url("/echo"), binary, "application/octet-stream"),
         "PATCH|application/octet-stream|" + binary},
        {WebRequest::Post(_server.Url("/echo"), "", "text/plain"), "POST|text/plain|"},
        {WebRequest::Post(_server.Url("/echo"), "raw", ""), "POST||raw"}, // no type guessed
    };
    for (Case& c : cases)
        c.request->Send();
    // All four requests are in flight together, so the wait is for the shared count to fall to
    // zero.
    ASSERT_TRUE(RunFramesUntil([&] { return WebRequest::inFlightCount() == 0; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request->method());
        EXPECT_EQ(c.request->responseCode(), 200) << c.request->error();
        EXPECT_EQ(c.request->text(), c.expected);
    }
}

TEST_F(WebRequestTest, BytesAndAFiveMegabyteBodyArriveWhole) {
    auto bytes = WebRequest::Get(_server.Url("/bytes"));
    auto big = WebRequest::Get(_server.Url("/big"));
    bytes->Send();
    big->Send();
    ASSERT_TRUE(RunFramesUntil([&] { return bytes->isDone() && big->isDone(); }));
    ASSERT_EQ(bytes->data().size(), 256u) << bytes->error();
    // Values from 128 up match only if data() yields unsigned bytes; as signed chars they would
    // compare as negative.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bytes->data()[i], i);
    ASSERT_EQ(big->data().size(), 5u * 1024u * 1024u) << big->error();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 5 MiB.
    EXPECT_TRUE(big->text() == Big());

    WebRequestOptions capped;
    capped.url = _server.Url("/big");
    // The limit is 1 MiB, or 1048576 bytes, against a body of 5 MiB. Going over it counts as a
    // network error, although the server answered normally.
    capped.maxResponseBytes = 1024 * 1024;
    auto tooBig = WebRequest::Create(capped);
    tooBig->Send();
    ASSERT_TRUE(RunFramesUntil([&] { return tooBig->isDone(); }));
    EXPECT_TRUE(tooBig->isNetworkError());
    EXPECT_NE(tooBig->error().find("larger than 1048576 bytes"), std::string::npos) << tooBig->error();
}

TEST_F(WebRequestTest, StatusesFromFourHundredUpAreHttpErrorsWithTheirBody) {
    struct Case {
        const char* path;
        long status;
        const char* error;
        const char* body;
    };
    // The error text is built from the status code and its standard phrase, never from the body,
    // which stays readable through text().
    const Case cases[] = {
        {"/missing", 404, "HTTP 404 Not Found", "no such thing"},
        {"/broken", 500, "HTTP 500 Internal Server Error", "{\"error\":\"oops\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = WebRequest::Get(_server.Url(c.path));
        request->Send();
        ASSERT_TRUE(RunFramesUntil([&] { return request->isDone(); }));
        EXPECT_TRUE(request->isHttpError());
        EXPECT_FALSE(request->isNetworkError());
        EXPECT_EQ(request->responseCode(), c.status);
        EXPECT_EQ(request->error(), c.error);
        EXPECT_EQ(request->text(), c.body);
    }
}

TEST_F(WebRequestTest, RefusedTimedOutUntrustedAndBadRequestsAreNetworkErrors) {
    Settings::Set("net.timeoutSeconds", 0.3); // the stalled route answers after 3 s
    LocalServer https(
        [](httplib::Server& s, std::atomic<bool>&) {
            s.Get("/secret", [](const httplib::Request&, httplib::Response& res) {
                res.set_content("leak", "text/plain");
            });
        },
        net_test::SelfSignedHttpsServer());
    WebRequestOptions badHeader;
    badHeader.url = _server.Url("/hello");
    // Sent as it stands, the line break would end X-Player and start a second header, X-Admin. The
    // request must fail instead.
    badHeader.headers = {{"X-Player", "a\r\nX-Admin: yes"}};
    auto untrusted = WebRequest::Get(https.Url("/secret", "https"));
    // A timeout set on the request takes precedence over net.timeoutSeconds, which is 0.3 here.
    untrusted->SetTimeout(10.0); // the handshake itself must not run into the short setting
    struct Case {
        const char* label;
        std::shared_ptr<WebRequest> request;
        const char* error;
    };
    // The requests are created here but sent together below. Each label names the case in a
    // failure, and each error is a fragment the message must contain.
    const Case cases[] = {
        {"refused", WebRequest::Get("http://127.0.0.1:" + std::to_string(net_test::ClosedPort()) + "/x"),
         "Cannot connect to destination host"},
        {"timeout", WebRequest::Get(_server.Url("/stall")), "Request timeout"},
        {"self-signed certificate", untrusted, "Secure connection failed"},
        {"not http", WebRequest::Get("file:///etc/passwd"), "is not an http:// or https:// address"},
        {"header injection", WebRequest::Create(badHeader), "has a line break in its value"},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases)
        c.request->Send();
    ASSERT_TRUE(RunFramesUntil([&] { return WebRequest::inFlightCount() == 0; }));
    // 2500 ms lies between the 0.3 second timeout and the 3 seconds the stalled route would take,
    // so passing shows that the request did not wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms); // the timeout cut the stall short
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(c.request->isNetworkError());
        EXPECT_FALSE(c.request->isHttpError());
        // Without an accepted response the code stays 0 and the text empty; the body behind the
        // untrusted certificate must not come through.
        EXPECT_EQ(c.request->responseCode(), 0);
        EXPECT_NE(c.request->error().find(c.error), std::string::npos) << c.request->error();
        EXPECT_EQ(c.request->text(), "");
    }
}

TEST_F(WebRequestTest, CompletionWaitsForTheFrameLoopAndRunsOnTheMainThread) {
    std::thread::id calledOn;
    int calls = 0;
    // A weak pointer lets the test see when the request is freed without keeping it alive itself.
    std::weak_ptr<WebRequest> watched;
    {
        auto request = WebRequest::Get(_server.Url("/hello"));
        watched = request;
        request->Send(nullptr, [&](WebRequest& done) {
            ++calls;
            calledOn = std::this_thread::get_id();
            EXPECT_TRUE(done.isDone());
            // No X-Player header was sent, so the greeting ends after the space.
            EXPECT_EQ(done.text(), "hello ");
        });
    } // dropped: the engine keeps it until it completes
    // WaitFor is needed here: RunFramesUntil would run the frame loop and deliver the completion
    // before the checks below.
    ASSERT_TRUE(WaitFor([] { return MainThread::pendingCount() > 0; })); // finished and posted
    ASSERT_FALSE(watched.expired());
    EXPECT_FALSE(watched.lock()->isDone()); // not until the frame loop delivers it
    EXPECT_EQ(calls, 0);
    Application::RunFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    // The test's own pointer went with the block, so once the callback has run the engine must
    // have released the last one.
    EXPECT_TRUE(watched.expired());
}

TEST_F(WebRequestTest, ADestroyedOwnerCancelsTheTransferAndCallsNobody) {
    // Shared by the three aborted requests below and checked once at the end: none of their
    // callbacks may run.
    int calls = 0;
    auto* owner = GameObject::Create("Owner");
    auto streaming = WebRequest::Get(_server.Url("/stream"));
    streaming->Send(owner, [&](WebRequest&) { ++calls; });
    // Lets more than five frames go by with the owner alive, showing that frames alone do not end
    // the transfer.
    ASSERT_TRUE(RunFramesUntil([&] { return !streaming->isDone() && Time::frameCount() > 5; }));
    // Headless frames take no real time: make sure the server is streaming before the owner goes.
    ASSERT_TRUE(WaitFor([&] { return _streamStarted.load(); }));
    ASSERT_FALSE(streaming->isDone());
    Object::Destroy(owner);
    Application::RunFrames(2); // destroyed at the end of one frame, noticed at the start of the next
    EXPECT_EQ(WebRequest::inFlightCount(), 0u);
    EXPECT_TRUE(streaming->isAborted());
    // An abort is reported as a network error too, so callers that test only for that still notice
    // it.
    EXPECT_TRUE(streaming->isNetworkError());
    // The abort must close the connection itself. The server finds out at one of its next writes,
    // about 10 ms apart, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return _clientGone.load(); })) << "the server never saw the client leave";

    // Finished and posted, then the owner goes in Update of the very frame that delivers it,
    // after the start-of-frame sweep saw it alive.
    auto* late = GameObject::Create("Late");
    // DestroyImmediate takes effect inside Update, whereas Destroy, used above, waits for the end
    // of the frame. The owner is thus gone before the completion is delivered.
    GameObject::Create("Killer")->AddComponent<DestroyInUpdate>()->target = late;
    auto finished = WebRequest::Get(_server.Url("/hello"));
    finished->Send(late, [&](WebRequest&) { ++calls; });
    // No frame runs during this wait, so the component cannot destroy the owner before the
    // completion has been posted.
    ASSERT_TRUE(WaitFor([] { return MainThread::pendingCount() > 0; }));
    Application::RunFrames(3);
    EXPECT_TRUE(finished->isAborted());

    // Aborted by hand.
    auto aborted = WebRequest::Get(_server.Url("/hello"));
    aborted->Send(nullptr, [&](WebRequest&) { ++calls; });
    aborted->Abort();
    // The frames give a wrongly posted completion the chance to call back, which the count below
    // would show.
    Application::RunFrames(3);
    EXPECT_EQ(aborted->error(), "Request aborted");
    EXPECT_EQ(calls, 0);
}

TEST_F(WebRequestTest, ARequestIsSentOnce) {
    auto request = WebRequest::Get(_server.Url("/hello"));
    request->Send();
    // Capturing starts after the first Send, so the warning can only come from the second.
    LogCapture log;
    request->Send();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "sent twice"));
    // No frame has run since the first Send, so that request still counts as in flight. A count of
    // 1 shows that the second call started nothing.
    EXPECT_EQ(WebRequest::inFlightCount(), 1u);
    // Lets the one transfer finish before the fixture takes the engine and the server down.
    ASSERT_TRUE(RunFramesUntil([&] { return request->isDone(); }));
}

} // namespace
