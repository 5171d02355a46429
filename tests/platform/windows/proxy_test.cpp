// The proxy a request takes by the user's Internet options, where WinHTTP has no automatic proxy
// (Windows 7 and 8): the choice from the settings as a table, and requests made with a choice
// against servers the test runs on 127.0.0.1, one of them standing in for the proxy. Wine's
// WinHTTP connects directly in its automatic mode, so the choice is given here rather than read.
#include "platform/windows/proxy.h"

#include <chrono>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/http_test_server.h"

namespace quivella::windows {

// Prints a choice in a failure message.
void PrintTo(const ProxyChoice& choice, std::ostream* out) {
  static constexpr const char* kRoutes[] = {"machine default", "direct", "proxy"};
  const auto narrow = [](const std::wstring& text) {
    return std::string(text.begin(), text.end());
  };
  *out << "{" << (choice.autoDetect ? "detect, " : "") << "script \"" << narrow(choice.scriptUrl)
       << "\", " << kRoutes[static_cast<int>(choice.route)] << " \"" << narrow(choice.proxy)
       << "\" bypass \"" << narrow(choice.bypass) << "\"}";
}

namespace {

using namespace std::chrono_literals;
using quivella::testing::ClosedPort;
using quivella::testing::HttpTestServer;

// Returns a choice with a fixed route and no script.
ProxyChoice Route(ProxyRoute route, std::wstring proxy = {}, std::wstring bypass = {}) {
  ProxyChoice choice;
  choice.route = route;
  choice.proxy = std::move(proxy);
  choice.bypass = std::move(bypass);
  return choice;
}

// Returns choice with a script to ask first.
ProxyChoice WithScript(ProxyChoice choice, bool autoDetect, std::wstring url) {
  choice.autoDetect = autoDetect;
  choice.scriptUrl = std::move(url);
  return choice;
}

TEST(ChooseProxy, FollowsTheUsersInternetOptions) {
  struct Case {
    const char* name;
    UserProxySettings settings;
    const wchar_t* scheme;
    ProxyChoice expected;
  };
  const std::wstring pac = L"http://config.example/proxy.pac";
  const Case cases[] = {
      {"nothing set: the machine's setting stays", {}, L"http", Route(ProxyRoute::MachineDefault)},
      {"blanks only are nothing set",
       {false, L"", L" ; ", L""},
       L"http",
       Route(ProxyRoute::MachineDefault)},
      {"one proxy for all, with its bypass list",
       {false, L"", L"proxy:8080", L"*.corp;<local>"},
       L"https",
       Route(ProxyRoute::Proxy, L"proxy:8080", L"*.corp;<local>")},
      {"a proxy written as an address",
       {false, L"", L"http://proxy:8080/", L""},
       L"http",
       Route(ProxyRoute::Proxy, L"proxy:8080")},
      {"per scheme: http",
       {false, L"", L"http=web:8080;https=secure:8443", L"<local>"},
       L"http",
       Route(ProxyRoute::Proxy, L"web:8080", L"<local>")},
      {"per scheme: https",
       {false, L"", L"http=web:8080;https=secure:8443", L"<local>"},
       L"https",
       Route(ProxyRoute::Proxy, L"secure:8443", L"<local>")},
      {"per scheme, blanks between, names in capitals",
       {false, L"", L"HTTP=web:80 HTTPS=s:443", L""},
       L"https",
       Route(ProxyRoute::Proxy, L"s:443")},
      {"per scheme with an address",
       {false, L"", L"https=http://secure:8443", L""},
       L"https",
       Route(ProxyRoute::Proxy, L"secure:8443")},
      {"none for the scheme: direct",
       {false, L"", L"http=web:8080;ftp=files:21", L"<local>"},
       L"https",
       Route(ProxyRoute::Direct)},
      {"socks only, which WinHTTP cannot use: direct",
       {false, L"", L"socks=s:1080", L""},
       L"http",
       Route(ProxyRoute::Direct)},
      {"the scheme's own before the one for all",
       {false, L"", L"all:3128;https=secure:8443", L""},
       L"https",
       Route(ProxyRoute::Proxy, L"secure:8443")},
      {"the one for all where the scheme has none",
       {false, L"", L"all:3128;https=secure:8443", L""},
       L"http",
       Route(ProxyRoute::Proxy, L"all:3128")},
      {"a configuration script",
       {false, pac, L"", L""},
       L"http",
       WithScript(Route(ProxyRoute::MachineDefault), false, pac)},
      {"detected settings",
       {true, L"", L"", L""},
       L"http",
       WithScript(Route(ProxyRoute::MachineDefault), true, L"")},
      {"a script, and a proxy for when it gives no answer",
       {true, pac, L"proxy:8080", L"<local>"},
       L"http",
       WithScript(Route(ProxyRoute::Proxy, L"proxy:8080", L"<local>"), true, pac)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseProxy(c.settings, c.scheme), c.expected) << c.name;
  }
}

// Returns a configuration script that sends every request to the proxy on port.
std::string Script(std::uint16_t port) {
  return HttpTestServer::Response(
      "function FindProxyForURL(url, host) {\n  return \"PROXY 127.0.0.1:" + std::to_string(port) +
      "\";\n}\n");
}

// Returns a wide string of ASCII text.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(HttpGetThrough, TakesTheRouteTheChoiceGives) {
  // The origin answers "direct", the proxy "via proxy". A proxy is asked for the origin's
  // address in full; wine's WinHTTP asks for the path alone when the proxy's host name is the
  // origin's, as both are 127.0.0.1 here.
  HttpTestServer origin;
  HttpTestServer proxy;
  HttpTestServer scripts;
  const std::string page = origin.Url("/page/");
  origin.Serve("/page/", HttpTestServer::Response("direct"));
  proxy.Serve(page, HttpTestServer::Response("via proxy"));
  proxy.Serve("/page/", HttpTestServer::Response("via proxy"));
  scripts.Serve("/proxy.pac", Script(proxy.Port()));
  const std::wstring proxyAddress = L"127.0.0.1:" + std::to_wstring(proxy.Port());
  const std::wstring script = Wide(scripts.Url("/proxy.pac"));
  const std::wstring noScript = Wide("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.pac");

  struct Case {
    const char* name;
    ProxyChoice choice;
    const char* body;
  };
  const Case cases[] = {
      {"direct", Route(ProxyRoute::Direct), "direct"},
      {"a proxy", Route(ProxyRoute::Proxy, proxyAddress), "via proxy"},
      {"a proxy the host bypasses", Route(ProxyRoute::Proxy, proxyAddress, L"<local>;127.0.0.1"),
       "direct"},
      {"a proxy other hosts bypass", Route(ProxyRoute::Proxy, proxyAddress, L"<local>;*.corp"),
       "via proxy"},
      {"a script that names the proxy", WithScript(Route(ProxyRoute::Direct), false, script),
       "via proxy"},
      {"a script that cannot be had: the proxy set beside it",
       WithScript(Route(ProxyRoute::Proxy, proxyAddress), false, noScript), "via proxy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpGetThrough(page, HttpLimits{2s, 5s}, c.choice), c.body) << c.name;
  }
}

TEST(HttpGetThrough, AStalledScriptEndsWithinTheTotalBound) {
  // The script's server never answers: the request gives up at its bound, as any other step.
  HttpTestServer origin;
  HttpTestServer scripts;
  origin.Serve("/page/", HttpTestServer::Response("direct"));
  scripts.Stall("/proxy.pac");
  const ProxyChoice choice =
      WithScript(Route(ProxyRoute::Direct), false, Wide(scripts.Url("/proxy.pac")));
  const auto start = std::chrono::steady_clock::now();
  const std::optional<Bytes> body =
      HttpGetThrough(origin.Url("/page/"), HttpLimits{1s, 1500ms}, choice);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(body, std::nullopt);
  EXPECT_TRUE(origin.Requests().empty());
}

}  // namespace
}  // namespace quivella::windows
