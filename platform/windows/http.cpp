// HttpGet over WinHTTP, the system's own HTTP client.
//
// WinHTTP has no bound on a whole request, only on each step (resolving, connecting, sending,
// waiting for the response, each read). So every step here is bounded by the time left until
// the request's deadline, set afresh before the step begins: no step can run past the deadline,
// and the request ends at most one step's overshoot after it.
//
// The proxy is the one the user's settings name. From Windows 8.1 on WinHTTP finds it itself
// (its automatic proxy). Windows 7 and 8 lack that mode, and WinHTTP's default there is the
// machine's own setting, which the Internet options never change; so there the user's Internet
// options are read and the proxy chosen from them (proxy.h), their configuration script asked
// within the request's time bound.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/http.h"
#include "platform/windows/proxy.h"
#include "platform/windows/wide.h"

namespace quivella {
namespace {

constexpr const wchar_t* kUserAgent = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr const wchar_t* kExtraHeaders = L"Cache-Control: no-cache\r\nPragma: no-cache";
// As many redirects as the Linux side follows.
constexpr DWORD kMaxRedirects = 30;

using Clock = std::chrono::steady_clock;

// Closes a WinHTTP handle when it goes out of scope.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : owned(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() {
    if (owned != nullptr) {
      ::WinHttpCloseHandle(owned);
    }
  }
  HINTERNET Get() const { return owned; }
  explicit operator bool() const { return owned != nullptr; }

 private:
  HINTERNET owned;
};

// Returns a positive time in WinHTTP's milliseconds, at most INT_MAX.
int Milliseconds(std::chrono::milliseconds bound) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(bound.count(), 1, INT_MAX));
}

// Owns a string WinHTTP allocated for its caller, which GlobalFree gives back.
class GlobalString {
 public:
  explicit GlobalString(wchar_t* text) : owned(text) {}
  GlobalString(const GlobalString&) = delete;
  GlobalString& operator=(const GlobalString&) = delete;
  ~GlobalString() {
    if (owned != nullptr) {
      ::GlobalFree(owned);
    }
  }
  std::wstring Text() const { return owned != nullptr ? std::wstring(owned) : std::wstring(); }

 private:
  wchar_t* owned;
};

// A request's address, taken apart.
struct Target {
  std::wstring url;
  std::wstring host;
  std::wstring path;
  INTERNET_PORT port = 0;
  bool secure = false;
};

// Returns url taken apart, or nothing when it is not an http or https address.
std::optional<Target> TargetOf(std::string_view url) {
  std::optional<std::wstring> address = windows::Widen(url);
  if (!address || address->find(L'\0') != std::wstring::npos) {
    return std::nullopt;
  }
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (::WinHttpCrackUrl(address->c_str(), 0, 0, &parts) == 0 ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    return std::nullopt;
  }
  Target target;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.path.empty()) {
    target.path = L"/";
  }
  target.port = parts.nPort;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.url = std::move(*address);
  return target;
}

// Returns the time left until deadline in WinHTTP's milliseconds, or 0 when it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : Milliseconds(left);
}

// Returns the user's Internet options, or nothing when they cannot be read.
std::optional<windows::UserProxySettings> ReadUserProxySettings() {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  const bool read = ::WinHttpGetIEProxyConfigForCurrentUser(&config) != 0;
  // Each string is the caller's to free, whatever came of the call.
  const GlobalString script(config.lpszAutoConfigUrl);
  const GlobalString proxy(config.lpszProxy);
  const GlobalString bypass(config.lpszProxyBypass);
  if (!read) {
    return std::nullopt;
  }
  return windows::UserProxySettings{config.fAutoDetect != 0, script.Text(), proxy.Text(),
                                    bypass.Text()};
}

// Asks the configuration script of choice what to do for target, within leftMs (connecting
// within connectMs). Gives the route it names, or nothing when there is no answer.
std::optional<windows::ProxyChoice> LookUpScript(const windows::ProxyChoice& choice,
                                                 const std::wstring& url, int leftMs,
                                                 int connectMs) {
  // The script itself is fetched directly, as the browser fetches it.
  const InternetHandle session(::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session || ::WinHttpSetTimeouts(session.Get(), leftMs, connectMs, leftMs, leftMs) == 0) {
    return std::nullopt;
  }
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (choice.autoDetect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (!choice.scriptUrl.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = choice.scriptUrl.c_str();
  }
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  const bool answered = ::WinHttpGetProxyForUrl(session.Get(), url.c_str(), &options, &info) != 0;
  const GlobalString proxy(info.lpszProxy);
  const GlobalString bypass(info.lpszProxyBypass);
  if (!answered) {
    return std::nullopt;
  }
  windows::ProxyChoice answer;
  answer.proxy = proxy.Text();
  if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && !answer.proxy.empty()) {
    answer.route = windows::ProxyRoute::Proxy;
    answer.bypass = bypass.Text();
  } else {
    answer.route = windows::ProxyRoute::Direct;
    answer.proxy.clear();
  }
  return answer;
}

// Asks the configuration script of choice for target, waiting no longer than until deadline.
//
// The question runs on a thread of its own: WinHTTP bounds the script's download by the
// session's time-outs, but not the search for a script on the network (DHCP, then DNS), and the
// window's thread must not wait past the request's deadline. A question still open then finishes
// on its own thread, and its answer is dropped.
std::optional<windows::ProxyChoice> AskScript(const windows::ProxyChoice& choice,
                                              const Target& target, Clock::time_point deadline,
                                              std::chrono::milliseconds connect) {
  const int leftMs = MillisecondsLeft(deadline);
  if (leftMs == 0) {
    return std::nullopt;
  }
  struct Question {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<windows::ProxyChoice> answer;
  };
  const auto question = std::make_shared<Question>();
  const int connectMs = std::min(leftMs, Milliseconds(connect));
  try {
    std::thread([question, choice, url = target.url, leftMs, connectMs] {
      std::optional<windows::ProxyChoice> answer = LookUpScript(choice, url, leftMs, connectMs);
      const std::lock_guard lock(question->mutex);
      question->answer = std::move(answer);
      question->finished = true;
      question->done.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;  // no thread to be had: the route without a script
  }
  std::unique_lock lock(question->mutex);
  if (!question->done.wait_until(lock, deadline, [&question] { return question->finished; })) {
    return std::nullopt;
  }
  return std::move(question->answer);
}

// Opens a session that takes the route of choice.
HINTERNET OpenRoute(const windows::ProxyChoice& choice) {
  switch (choice.route) {
    case windows::ProxyRoute::Direct:
      return ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                           WINHTTP_NO_PROXY_BYPASS, 0);
    case windows::ProxyRoute::Proxy:
      return ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, choice.proxy.c_str(),
                           choice.bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : choice.bypass.c_str(),
                           0);
    case windows::ProxyRoute::MachineDefault:
      break;
  }
  return ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
}

// Opens a session for target as choice says: the script's answer when there is one, the route
// otherwise.
HINTERNET OpenChosenSession(const windows::ProxyChoice& choice, const Target& target,
                            Clock::time_point deadline, std::chrono::milliseconds connect) {
  if (choice.UsesScript()) {
    if (const std::optional<windows::ProxyChoice> answer =
            AskScript(choice, target, deadline, connect)) {
      return OpenRoute(*answer);
    }
  }
  return OpenRoute(choice);
}

// Opens a session with the user's proxy settings: WinHTTP's automatic proxy where it has it
// (Windows 8.1 on); elsewhere the user's Internet options, read here, or the machine's WinHTTP
// setting when they cannot be read.
HINTERNET OpenSession(const Target& target, Clock::time_point deadline,
                      std::chrono::milliseconds connect) {
  const HINTERNET session = ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                          WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session != nullptr) {
    return session;
  }
  const std::optional<windows::UserProxySettings> settings = ReadUserProxySettings();
  if (!settings) {
    return OpenRoute(windows::ProxyChoice{});
  }
  return OpenChosenSession(windows::ChooseProxy(*settings, target.secure ? L"https" : L"http"),
                           target, deadline, connect);
}

// Bounds every step of request by the time left until deadline, the connection by connect as
// well. False when the deadline has passed or WinHTTP refused a bound.
bool BoundSteps(HINTERNET request, Clock::time_point deadline, std::chrono::milliseconds connect) {
  const int leftMs = MillisecondsLeft(deadline);
  if (leftMs == 0) {
    return false;
  }
  DWORD responseMs = static_cast<DWORD>(leftMs);
  // Without the response time-out, the wait for the response's head is bounded by nothing.
  return ::WinHttpSetTimeouts(request, leftMs, std::min(leftMs, Milliseconds(connect)), leftMs,
                              leftMs) != 0 &&
         ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs,
                            sizeof responseMs) != 0;
}

// Makes the request to target over session and returns the body, as HttpGet says.
std::optional<Bytes> Fetch(HINTERNET session, const Target& target, Clock::time_point deadline,
                           const HttpLimits& limits) {
  if (session == nullptr) {
    return std::nullopt;
  }
  const InternetHandle connection(::WinHttpConnect(session, target.host.c_str(), target.port, 0));
  if (!connection) {
    return std::nullopt;
  }
  const wchar_t* accept[] = {L"*/*", nullptr};
  const InternetHandle request(::WinHttpOpenRequest(connection.Get(), L"GET", target.path.c_str(),
                                                    L"HTTP/1.0", WINHTTP_NO_REFERER, accept,
                                                    target.secure ? WINHTTP_FLAG_SECURE : 0));
  DWORD maxRedirects = kMaxRedirects;
  // Every setting must take, or no request is made: one WinHTTP refused would leave the request
  // unbounded in time.
  if (!request ||
      ::WinHttpSetOption(request.Get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &maxRedirects,
                         sizeof maxRedirects) == 0 ||
      !BoundSteps(request.Get(), deadline, limits.connect)) {
    return std::nullopt;
  }
  if (::WinHttpSendRequest(request.Get(), kExtraHeaders, static_cast<DWORD>(-1),
                           WINHTTP_NO_REQUEST_DATA, 0, 0, 0) == 0 ||
      !BoundSteps(request.Get(), deadline, limits.connect) ||
      ::WinHttpReceiveResponse(request.Get(), nullptr) == 0) {
    return std::nullopt;
  }
  // The status is not looked at: an error page's body comes back like any other.
  Bytes body;
  bool complete = false;
  char buffer[16384];
  while (BoundSteps(request.Get(), deadline, limits.connect)) {
    // Only what has arrived is read: a read of a full buffer would wait for the buffer to fill,
    // past the deadline, when the body trickles in.
    DWORD available = 0;
    if (::WinHttpQueryDataAvailable(request.Get(), &available) == 0) {
      break;
    }
    if (available == 0) {
      complete = true;
      break;
    }
    DWORD read = 0;
    if (::WinHttpReadData(request.Get(), buffer, std::min<DWORD>(available, sizeof buffer),
                          &read) == 0) {
      break;
    }
    if (read == 0) {
      complete = true;
      break;
    }
    const std::size_t room = limits.maxBody - body.size();
    body.append(buffer, std::min<std::size_t>(read, room));
    if (read > room) {
      break;  // longer than the cap: what fits comes back
    }
  }
  if (!complete && body.empty()) {
    return std::nullopt;
  }
  return body;
}

// Returns the deadline of a request that starts now, or nothing when a bound is not positive.
std::optional<Clock::time_point> DeadlineOf(const HttpLimits& limits) {
  if (limits.connect.count() <= 0 || limits.total.count() <= 0) {
    return std::nullopt;
  }
  return Clock::now() + limits.total;
}

}  // namespace

std::optional<Bytes> HttpGet(std::string_view url, const HttpLimits& limits) {
  const std::optional<Clock::time_point> deadline = DeadlineOf(limits);
  const std::optional<Target> target = TargetOf(url);
  if (!deadline || !target) {
    return std::nullopt;
  }
  const InternetHandle session(OpenSession(*target, *deadline, limits.connect));
  return Fetch(session.Get(), *target, *deadline, limits);
}

namespace windows {

std::optional<Bytes> HttpGetThrough(std::string_view url, const HttpLimits& limits,
                                    const ProxyChoice& choice) {
  const std::optional<Clock::time_point> deadline = DeadlineOf(limits);
  const std::optional<Target> target = TargetOf(url);
  if (!deadline || !target) {
    return std::nullopt;
  }
  const InternetHandle session(OpenChosenSession(choice, *target, *deadline, limits.connect));
  return Fetch(session.Get(), *target, *deadline, limits);
}

}  // namespace windows

// WinHTTP is among the program's imports and loads with it: there is nothing to load ahead.
void StartLoadingHttpClient() {}

}  // namespace quivella
