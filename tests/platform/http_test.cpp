// The HTTP client's bounds: a request goes out only when every bound holds, against a server the
// test runs on 127.0.0.1.
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/http_test_server.h"

namespace quivella {
namespace {

using namespace std::chrono_literals;
using testing::HttpTestServer;

TEST(HttpGet, MakesNoRequestWithoutATimeBound) {
  // libcurl takes 0 as "no time-out" and a negative bound as about 49 days.
  struct Case {
    const char* name;
    HttpLimits limits;
    bool requested;
  };
  const Case cases[] = {
      {"both bounds positive", HttpLimits{1s, 2s}, true},
      {"no connect bound", HttpLimits{0ms, 2s}, false},
      {"no total bound", HttpLimits{1s, 0ms}, false},
      {"negative connect bound", HttpLimits{-1ms, 2s}, false},
      {"negative total bound", HttpLimits{1s, -1ms}, false},
  };
  for (const Case& c : cases) {
    HttpTestServer server;
    server.Serve("/page/", HttpTestServer::Response("body"));
    const std::optional<Bytes> body = HttpGet(server.Url("/page/"), c.limits);
    EXPECT_EQ(body.has_value(), c.requested) << c.name;
    EXPECT_EQ(server.Requests().size(), c.requested ? 1u : 0u) << c.name;
    if (body) {
      EXPECT_EQ(*body, "body") << c.name;
    }
  }
}

TEST(HttpGet, TheTotalBoundEndsABodyThatTricklesIn) {
  // Every byte arrives well within any single wait, the whole body never within the bound: the
  // request ends at the bound with what arrived. (WinHTTP bounds single waits only.)
  HttpTestServer server;
  server.Trickle("/slow/", "HTTP/1.0 200 OK\r\n\r\n", std::string(100, 'x'), 100ms);
  const auto start = std::chrono::steady_clock::now();
  const std::optional<Bytes> body = HttpGet(server.Url("/slow/"), HttpLimits{1s, 1500ms});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, 3s);
  ASSERT_TRUE(body.has_value());
  EXPECT_GT(body->size(), 0u);
  EXPECT_LT(body->size(), 100u);
  EXPECT_EQ(*body, std::string(body->size(), 'x'));
}

TEST(HttpGet, ARequestWhileTheClientLoadsAheadWaitsForItAndGoesAsUsual) {
  // The request comes at once, while the thread that loads the client is (most likely) still at
  // work: it must neither fail nor load the client a second time alongside. A second early load
  // after a request starts nothing.
  HttpTestServer server;
  server.Serve("/page/", HttpTestServer::Response("body"));
  StartLoadingHttpClient();
  EXPECT_EQ(HttpGet(server.Url("/page/"), HttpLimits{1s, 2s}), std::optional<Bytes>("body"));
  StartLoadingHttpClient();
  EXPECT_EQ(HttpGet(server.Url("/page/"), HttpLimits{1s, 2s}), std::optional<Bytes>("body"));
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(HttpGet, AProcessThatNeverRequestsEndsCleanlyWhileTheClientLoadsAhead) {
  // The loading thread is joined when the process ends; a thread left running would end the
  // process through std::terminate instead of a clean exit, and the test would fail.
  StartLoadingHttpClient();
  StartLoadingHttpClient();
  SUCCEED();
}

}  // namespace
}  // namespace quivella
