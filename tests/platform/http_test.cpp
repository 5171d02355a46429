// The HTTP client's bounds: a request goes out only when every bound holds, against a server the
// test runs on 127.0.0.1.
#include "platform/http.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quivella
