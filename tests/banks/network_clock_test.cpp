// The network clock: reading the time page, the system clock when the page gives no usable time,
// the hour rule, and the HTTP request behind it, against a server the test runs on 127.0.0.1.
#include <chrono>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "banks/bank_selection.h"
#include "banks/network_clock.h"
#include "platform/http.h"
#include "tests/banks/clock_page.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scratch.h"

namespace quivella {
namespace {

using namespace std::chrono_literals;
using testing::Format;
using testing::HttpTestServer;
using testing::ScopedEnvironment;
using testing::TimePage;

const std::string kMarker(TimeMarker);
const std::string kEpoch = "1970-01-01 08:00:00";

TEST(NetworkTimeFromPage, ReadsTheNumberAfterTheMarkerWhenItIsAUsableTime) {
  struct Case {
    const char* name;
    std::string page;
    std::string expected;  // "none": the page gives no usable time
  };
  // The field is 13 bytes, so a usable time in full-width characters or with white space before
  // it needs an exponent to fit.
  const Case cases[] = {
      {"thirteen digits", kMarker + "1714539600000);", "2024-05-01 13:00:00"},
      {"milliseconds truncated", kMarker + "1714539599999);", "2024-05-01 12:59:59"},
      {"exponent", kMarker + "1.7145396e12)", "2024-05-01 13:00:00"},
      {"full-width digit",
       kMarker + "\xA3\xB1"
                 ".7145396e12",
       "2024-05-01 13:00:00"},
      {"full-width exponent letter",
       kMarker + "1.7145396\xA3\xE5"
                 "12",
       "2024-05-01 13:00:00"},
      {"full-width plus sign",
       kMarker + "\xA3\xAB"
                 "1.714539e12",
       "2024-05-01 12:50:00"},
      {"full-width space skipped",
       kMarker + "\xA1\xA1"
                 "1.714539e12",
       "2024-05-01 12:50:00"},
      {"ASCII white space skipped", kMarker + " 1.7145396e12", "2024-05-01 13:00:00"},
      {"no marker: bytes 17 to 29", std::string(16, 'x') + "1714539600000 and more",
       "2024-05-01 13:00:00"},
      {"after 2038 in 64-bit seconds", kMarker + "2147483648000", "2038-01-19 11:14:08"},
      {"first usable second", kMarker + "978278400000)", "2001-01-01 00:00:00"},
      {"last usable second", kMarker + "4133951999999", "2100-12-31 23:59:59"},
      // No usable time: the system clock is read instead.
      {"empty page", "", "none"},
      {"letters after the marker", kMarker + "abcdefghijklm);", "none"},
      {"bare point is no number", kMarker + ".)", "none"},
      {"sign alone is no number", kMarker + "-x", "none"},
      {"zero: 1970", kMarker + "0000000000000", "none"},
      {"the epoch's neighbours", kMarker + "-1000)", "none"},
      {"before 2001 by a second", kMarker + "978278399999)", "none"},
      {"after 2100 by a second", kMarker + "4133952000000", "none"},
      {"largest 13-digit field", kMarker + "9999999999999", "none"},
      {"beyond year 9999", kMarker + "9e15)", "none"},
      {"not finite", kMarker + "1e999)", "none"},
      {"digits cut by a NUL",
       kMarker + std::string("171453\0"
                             "9600000",
                             14),
       "none"},
      {"marker after a NUL", std::string("<p>\0", 4) + TimePage(testing::kAt130000000), "none"},
      {"marker in other letter case", "WINDOW.BAIDU_TIME(1714539600000)", "none"},
      // The marker's first byte is the second byte of a two-byte character, so it is not found,
      // and bytes 17 to 29 ("me(1714539600") hold no number.
      {"marker inside a two-byte character", "\x81" + kMarker + "1714539600000);", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(NetworkTimeFromPage(c.page)), c.expected) << c.name;
  }
}

TEST(BeijingTimeFromUtc, AddsEightHoursWhateverTheLocalZone) {
  using namespace std::chrono;
  const ScopedEnvironment zone("TZ", "America/New_York");
  EXPECT_EQ(Format(BeijingTimeFromUtc(sys_days{year{2024} / May / 1} + hours{5})),
            "2024-05-01 13:00:00");
  EXPECT_EQ(Format(BeijingTimeFromUtc(sys_days{year{2024} / May / 1} + hours{16})),
            "2024-05-02 00:00:00");
  EXPECT_EQ(Format(BeijingTimeFromUtc(sys_seconds{})), kEpoch);
}

TEST(HourOfDay, RoundsToTheNearestSecondBeforeTakingTheHour) {
  struct Case {
    DateTime t;
    std::string expected;
  };
  const double second = 1.0 / 86400.0;
  const Case cases[] = {
      {BeijingEpoch, kEpoch},  // 25569.333... is a hair below 08:00 unrounded
      {BeijingEpoch - second, "1970-01-01 07:59:59"},
      {45413.0 + 13.0 / 24.0, "2024-05-01 13:00:00"},
      {45413.0 + 13.0 / 24.0 - second, "2024-05-01 12:59:59"},
      {45413.0 - second, "2024-04-30 23:59:59"},
      {-1.25, "1899-12-28 18:00:00"},  // before the day count's start the time still runs forward
      // Outside the years a four-digit year can show, the calendar holds at its ends.
      {-1e9, "0001-01-01 00:00:00"},
      {1e9, "9999-12-31 23:59:59"},
      {std::numeric_limits<double>::quiet_NaN(), "1899-12-30 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.t), c.expected);
    EXPECT_EQ(HourOfDay(c.t), std::stoi(c.expected.substr(11, 2)));
  }
  EXPECT_EQ(BankNameForHour(0), "sjqy.txt");
  EXPECT_EQ(BankNameForHour(12), "sjqy.txt");
  EXPECT_EQ(BankNameForHour(13), "kjxs.txt");
  EXPECT_EQ(BankNameForHour(23), "kjxs.txt");
}

// The system clock the fallback reads in these tests: Beijing 2024-06-01 14:15:16, a kjxs hour,
// so a fallback shows in both the time and the bank.
const std::string kSystemTime = "2024-06-01 14:15:16";

class ServedClock : public ::testing::Test {
 protected:
  ClockReading Fetch(const std::string& path = "/special/time/") {
    return FetchNetworkTime(server.Url(path), HttpLimits{1s, 1s},
                            testing::FixedSystemClock(testing::BeijingOnJune1(14, 15, 16)));
  }
  HttpTestServer server;
};

// Unsets the proxy variables libcurl reads for an http address while it lives.
struct NoProxyVariables {
  ScopedEnvironment httpProxy{"http_proxy", std::nullopt};
  ScopedEnvironment allProxy{"ALL_PROXY", std::nullopt};
  ScopedEnvironment allProxyLower{"all_proxy", std::nullopt};
  ScopedEnvironment noProxy{"no_proxy", std::nullopt};
  ScopedEnvironment noProxyUpper{"NO_PROXY", std::nullopt};
};

TEST_F(ServedClock, SendsOneHttp10GetWithFixedHeaders) {
  const NoProxyVariables direct;
  server.Serve("/special/time/", HttpTestServer::Response(TimePage(testing::kAt130000000)));

  EXPECT_EQ(Format(Fetch().time), "2024-05-01 13:00:00");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0];
  EXPECT_EQ(request.rfind("GET /special/time/ HTTP/1.0\r\n", 0), 0u) << request;
  for (const char* header :
       {"\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n",
        "\r\nAccept: */*\r\n", "\r\nCache-Control: no-cache\r\n", "\r\nPragma: no-cache\r\n"}) {
    EXPECT_NE(request.find(header), std::string::npos) << header << "\nin\n" << request;
  }
}

// The request goes the way libcurl goes by default: through the proxy http_proxy names, unless
// no_proxy names the host; the upper-case HTTP_PROXY is not read. The proxy is a server on
// 127.0.0.1 that answers a request for the full address with a time page of its own.
// Windows takes the proxy from the system's settings, never from these variables.
#if !defined(_WIN32)
TEST(NetworkClock, GoesThroughTheProxyTheEnvironmentNames) {
  struct Case {
    const char* name;
    const char* proxyVariable;
    std::optional<std::string> noProxy;
    bool throughProxy;
  };
  const Case cases[] = {
      {"http_proxy", "http_proxy", std::nullopt, true},
      {"http_proxy, and no_proxy names the host", "http_proxy", "127.0.0.1", false},
      {"http_proxy, and no_proxy names another host", "http_proxy", "example.invalid", true},
      {"only the upper-case HTTP_PROXY", "HTTP_PROXY", std::nullopt, false},
  };
  for (const Case& c : cases) {
    HttpTestServer proxy;
    HttpTestServer origin;
    const std::string url = origin.Url("/special/time/");
    proxy.Serve(url, HttpTestServer::Response(TimePage(testing::kAt130000000)));
    origin.Serve("/special/time/", HttpTestServer::Response(TimePage(testing::kAt000000000)));
    const NoProxyVariables clean;
    const ScopedEnvironment proxyVariable(c.proxyVariable, proxy.Url(""));
    const ScopedEnvironment noProxy("no_proxy", c.noProxy);

    const ClockReading reading = FetchNetworkTime(
        url, HttpLimits{1s, 2s}, testing::FixedSystemClock(testing::BeijingOnJune1(2, 3, 4)));

    EXPECT_EQ(reading.source, TimeSource::Page) << c.name;
    EXPECT_EQ(Format(reading.time), c.throughProxy ? "2024-05-01 13:00:00" : "2024-05-02 00:00:00")
        << c.name;
    const auto proxied = proxy.Requests();
    EXPECT_EQ(proxied.size(), c.throughProxy ? 1u : 0u) << c.name;
    EXPECT_EQ(origin.Requests().size(), c.throughProxy ? 0u : 1u) << c.name;
    if (!proxied.empty()) {
      EXPECT_EQ(proxied[0].rfind("GET " + url + " HTTP/1.0\r\n", 0), 0u) << proxied[0];
    }
  }
}
#endif

TEST_F(ServedClock, ReadsThePageElseTheSystemClock) {
  struct Case {
    const char* name;
    std::string response;
    std::string expected;
    std::string_view bank;
  };
  const auto ok = [](const std::string& body) { return HttpTestServer::Response(body); };
  const Case cases[] = {
      {"12:59:59.999", ok(TimePage(testing::kAt125959999)), "2024-05-01 12:59:59", "sjqy.txt"},
      {"13:00:00.000", ok(TimePage(testing::kAt130000000)), "2024-05-01 13:00:00", "kjxs.txt"},
      {"23:59:59.999", ok(TimePage(testing::kAt235959999)), "2024-05-01 23:59:59", "kjxs.txt"},
      {"00:00:00.000", ok(TimePage(testing::kAt000000000)), "2024-05-02 00:00:00", "sjqy.txt"},
      {"marker twice", ok(TimePage(testing::kAt000000000) + TimePage(testing::kAt130000000)),
       "2024-05-02 00:00:00", "sjqy.txt"},
      {"more than 13 digits", ok(kMarker + "17145396000009)"), "2024-05-01 13:00:00", "kjxs.txt"},
      {"error status", HttpTestServer::Response(TimePage(testing::kAt130000000), 500),
       "2024-05-01 13:00:00", "kjxs.txt"},
      {"empty body", ok(""), kSystemTime, "kjxs.txt"},
      {"short body", ok("<html></html>"), kSystemTime, "kjxs.txt"},
      {"marker and letters", ok(kMarker + "abcdefghijklm);"), kSystemTime, "kjxs.txt"},
      {"minus one second", ok(TimePage(-1000)), kSystemTime, "kjxs.txt"},
      {"under one second", ok(TimePage(999)), kSystemTime, "kjxs.txt"},
      {"NUL before the marker", ok(std::string("<p>\0", 4) + TimePage(testing::kAt130000000)),
       kSystemTime, "kjxs.txt"},
      {"redirect to a missing page", HttpTestServer::Redirect("/nowhere/"), kSystemTime,
       "kjxs.txt"},
  };
  for (const Case& c : cases) {
    server.Serve("/special/time/", c.response);
    const ClockReading reading = Fetch();
    EXPECT_EQ(Format(reading.time), c.expected) << c.name;
    EXPECT_EQ(reading.source, c.expected == kSystemTime ? TimeSource::System : TimeSource::Page)
        << c.name;
    EXPECT_EQ(BankNameForHour(HourOfDay(reading.time)), c.bank) << c.name;
  }
}

TEST_F(ServedClock, FollowsARedirect) {
  server.Serve("/special/time/", HttpTestServer::Redirect("/moved/"));
  server.Serve("/moved/", HttpTestServer::Response(TimePage(testing::kAt130000000)));
  EXPECT_EQ(Format(Fetch().time), "2024-05-01 13:00:00");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].rfind("GET /moved/ HTTP/1.0\r\n", 0), 0u);
}

TEST_F(ServedClock, KeepsTheFirstMebibyteOfALongerBody) {
  const std::size_t cap = std::size_t{1} << 20;
  const std::string early = TimePage(testing::kAt130000000) + std::string(2 * cap, ' ');
  server.Serve("/early/", HttpTestServer::Response(early));
  const std::optional<Bytes> body = HttpGet(server.Url("/early/"));
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, early.substr(0, cap));
  EXPECT_EQ(Format(Fetch("/early/").time), "2024-05-01 13:00:00");

  // A marker past the cap is never seen.
  server.Serve("/late/",
               HttpTestServer::Response(std::string(cap, ' ') + TimePage(testing::kAt130000000)));
  EXPECT_EQ(Fetch("/late/").source, TimeSource::System);
}

TEST_F(ServedClock, GivesUpOnAStalledServerWithinTheBound) {
  // Accepts and never answers: nothing arrives.
  server.Stall("/silent/");
  EXPECT_FALSE(HttpGet(server.Url("/silent/"), HttpLimits{1s, 1s}).has_value());

  // Sends the head and the start of the body, then nothing: what arrived is used.
  server.Stall("/halting/", "HTTP/1.0 200 OK\r\n\r\n" + kMarker + "1714539600000");
  EXPECT_EQ(Format(Fetch("/halting/").time), "2024-05-01 13:00:00");
}

TEST(NetworkClock, ClosedPortGivesNothingAndTheSystemClock) {
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/";
  EXPECT_FALSE(HttpGet(url, HttpLimits{1s, 1s}).has_value());
  const ClockReading reading = FetchNetworkTime(
      url, HttpLimits{1s, 1s}, testing::FixedSystemClock(testing::BeijingOnJune1(2, 3, 4)));
  EXPECT_EQ(Format(reading.time), "2024-06-01 02:03:04");
  EXPECT_EQ(reading.source, TimeSource::System);
}

}  // namespace
}  // namespace quivella
