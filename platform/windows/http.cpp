// HttpGet over WinHTTP, the system's own HTTP client.
//
// WinHTTP has no bound on a whole request, only on each step (resolving, connecting, sending,
// waiting for the response, each read). So every step here is bounded by the time left until
// the request's deadline, set afresh before the step begins: no step can run past the deadline,
// and the request ends at most one step's overshoot after it. The proxy is the one the user's
// system settings name; WinHTTP adds none of its own.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>

#include "platform/http.h"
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
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() {
    if (handle_ != nullptr) {
      ::WinHttpCloseHandle(handle_);
    }
  }
  HINTERNET Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

// Returns a positive time in WinHTTP's milliseconds, at most INT_MAX.
int Milliseconds(std::chrono::milliseconds bound) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(bound.count(), 1, INT_MAX));
}

// Opens a session with the system's proxy settings: the automatic proxy (the user's settings,
// with any configuration script) where WinHTTP has it (Windows 8.1 on), the default
// configuration otherwise.
HINTERNET OpenSession() {
  HINTERNET session = ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) {
    session = ::WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  }
  return session;
}

// Bounds every step of request by the time left until deadline, the connection by connect as
// well. False when the deadline has passed or WinHTTP refused a bound.
bool BoundSteps(HINTERNET request, Clock::time_point deadline, std::chrono::milliseconds connect) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) {
    return false;
  }
  const int leftMs = Milliseconds(left);
  DWORD responseMs = static_cast<DWORD>(leftMs);
  // Without the response time-out, the wait for the response's head is bounded by nothing.
  return ::WinHttpSetTimeouts(request, leftMs, std::min(leftMs, Milliseconds(connect)), leftMs,
                              leftMs) != 0 &&
         ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs,
                            sizeof responseMs) != 0;
}

}  // namespace

std::optional<Bytes> HttpGet(std::string_view url, const HttpLimits& limits) {
  if (limits.connect.count() <= 0 || limits.total.count() <= 0) {
    return std::nullopt;
  }
  const Clock::time_point deadline = Clock::now() + limits.total;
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
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) {
    path = L"/";
  }

  const InternetHandle session(OpenSession());
  if (!session) {
    return std::nullopt;
  }
  const InternetHandle connection(::WinHttpConnect(session.Get(), host.c_str(), parts.nPort, 0));
  if (!connection) {
    return std::nullopt;
  }
  const wchar_t* accept[] = {L"*/*", nullptr};
  const InternetHandle request(::WinHttpOpenRequest(
      connection.Get(), L"GET", path.c_str(), L"HTTP/1.0", WINHTTP_NO_REFERER, accept,
      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  DWORD maxRedirects = kMaxRedirects;
  // Every setting must take, or no request is made: one WinHTTP refused would leave the request
  // unbounded in time.
  if (!request ||
      ::WinHttpSetOption(request.Get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS,
                         &maxRedirects, sizeof maxRedirects) == 0 ||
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

}  // namespace quivella
