// The HTTP client the network clock reads its page with: one GET, the whole body back.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace quivella {

// How long a request may take and how much of a body it keeps. The request runs on the window's
// thread, so a stalled server must not freeze the window for long, and a body far larger than
// any time page must not fill the memory. Both time bounds must be positive.
struct HttpLimits {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds total{10000};
  std::size_t maxBody = std::size_t{1} << 20;
};

// Fetches url with one GET over HTTP/1.0 and returns the body.
//
// The request sends the User-Agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
// "Accept: */*" and headers that forbid any cache to answer it; redirects are followed. It goes
// through the proxy the system names and adds none of its own: on Linux the one the environment
// names (http_proxy) unless no_proxy names the host, as any program over libcurl does; on
// Windows the one the user's settings name (WinHTTP's automatic proxy from Windows 8.1 on; on
// Windows 7 and 8 the Internet options, a fixed proxy with its bypass list or a configuration
// script, the script asked within the time bound). The status is not looked at: an error page's
// body comes back like any other. When reading breaks off (an error, a time bound, or a body
// longer than limits.maxBody) the bytes received until then come back, cut to maxBody. Returns
// nothing when no byte of a body arrived from a request that failed, and makes no request at all
// when a time bound is not positive or the HTTP client refuses any of the request's settings.
std::optional<Bytes> HttpGet(std::string_view url, const HttpLimits& limits = {});

// Starts loading the HTTP client's library on a thread of its own, so that a first request made
// soon after finds it loaded. The thread makes no request and reads no setting a request uses;
// a request made while it runs waits for it to finish and then goes as it would have. Does
// nothing when called again, or once a request has been made. On Windows, whose HTTP client is
// part of the program's imports, it does nothing.
void StartLoadingHttpClient();

}  // namespace quivella
