// The proxy a request takes by the user's own Internet options, for the WinHTTP of Windows 7 and
// 8, which has no automatic proxy of its own: the choice from the settings, and a request made
// with a choice given. Private to platform/.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/text.h"

namespace quivella::windows {

// The proxy settings of the user's Internet options, as WinHttpGetIEProxyConfigForCurrentUser
// gives them; an empty string is one not set.
struct UserProxySettings {
  bool autoDetect = false;     // "Automatically detect settings": a script the network names
  std::wstring autoConfigUrl;  // "Use automatic configuration script"
  std::wstring proxy;          // "host:port" for every scheme, or "http=host:port;https=..."
  std::wstring bypass;         // the hosts reached directly, ';' between them, "<local>" too
};

// How a request reaches its server when no configuration script answers for it.
enum class ProxyRoute {
  MachineDefault,  // as the machine's WinHTTP setting says (netsh winhttp), direct by default
  Direct,
  Proxy,  // through ProxyChoice::proxy, except to the hosts of ProxyChoice::bypass
};

// What the user's settings say for one request: first ask a configuration script, when they
// name one or ask for one the network names; without a script, or when it gives no answer, take
// the route.
struct ProxyChoice {
  bool autoDetect = false;
  std::wstring scriptUrl;
  ProxyRoute route = ProxyRoute::MachineDefault;
  std::wstring proxy;   // "host:port", for ProxyRoute::Proxy
  std::wstring bypass;  // for ProxyRoute::Proxy, as the settings give it

  bool UsesScript() const { return autoDetect || !scriptUrl.empty(); }
  friend bool operator==(const ProxyChoice&, const ProxyChoice&) = default;
};

// Returns what settings say for a request of scheme ("http" or "https").
//
// A proxy list names its proxies for every scheme ("host:port") or for some ("http=host:port",
// the scheme's name in any case), ';' or blanks between them; a proxy of the scheme's own comes
// before one for every scheme, and a list that names neither for the scheme sends the request
// directly, as the browser does. A "socks=" proxy is none WinHTTP can use. With no proxy set,
// the machine's WinHTTP setting stays in force, as it did before the user's settings were read.
ProxyChoice ChooseProxy(const UserProxySettings& settings, std::wstring_view scheme);

// Fetches url as HttpGet does where WinHTTP has no automatic proxy, with choice in place of what
// the user's settings say: a script it names is asked within the request's time bound.
std::optional<Bytes> HttpGetThrough(std::string_view url, const HttpLimits& limits,
                                    const ProxyChoice& choice);

}  // namespace quivella::windows
