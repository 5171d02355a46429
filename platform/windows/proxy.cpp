// The proxy a request takes by the user's Internet options: the choice alone, no system call.
#include "platform/windows/proxy.h"

#include <algorithm>

namespace quivella::windows {
namespace {

// Returns text in lower case, for the ASCII of schemes' names.
std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  });
  return lower;
}

// Returns a proxy's "host:port" without the "http://" a list may write before it, which WinHTTP
// takes but wine's WinHTTP reads as a host named "http".
std::wstring_view Server(std::wstring_view entry) {
  constexpr std::wstring_view kHttp = L"http://";
  if (entry.size() >= kHttp.size() && Lower(entry.substr(0, kHttp.size())) == kHttp) {
    entry.remove_prefix(kHttp.size());
  }
  while (!entry.empty() && entry.back() == L'/') {
    entry.remove_suffix(1);
  }
  return entry;
}

}  // namespace

ProxyChoice ChooseProxy(const UserProxySettings& settings, std::wstring_view scheme) {
  ProxyChoice choice;
  choice.autoDetect = settings.autoDetect;
  choice.scriptUrl = settings.autoConfigUrl;

  constexpr std::wstring_view kSeparators = L"; \t\r\n";
  const std::wstring_view list = settings.proxy;
  bool named = false;  // the list names a proxy for some scheme
  std::wstring_view forAll;
  std::wstring_view forScheme;
  for (std::size_t start = list.find_first_not_of(kSeparators); start != std::wstring_view::npos;
       start = list.find_first_not_of(kSeparators, start)) {
    const std::size_t end = std::min(list.find_first_of(kSeparators, start), list.size());
    const std::wstring_view entry = list.substr(start, end - start);
    start = end;
    named = true;
    const std::size_t equals = entry.find(L'=');
    if (equals == std::wstring_view::npos) {
      if (forAll.empty()) {
        forAll = Server(entry);
      }
    } else if (forScheme.empty() && Lower(entry.substr(0, equals)) == Lower(scheme)) {
      forScheme = Server(entry.substr(equals + 1));
    }
  }
  if (!named) {
    return choice;  // ProxyRoute::MachineDefault
  }
  const std::wstring_view server = !forScheme.empty() ? forScheme : forAll;
  if (server.empty()) {
    choice.route = ProxyRoute::Direct;
    return choice;
  }
  choice.route = ProxyRoute::Proxy;
  choice.proxy = server;
  choice.bypass = settings.bypass;
  return choice;
}

}  // namespace quivella::windows
