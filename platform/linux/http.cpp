// HttpGet over libcurl, which is loaded when the first request is made, or ahead of it on a
// thread of its own.
//
// Loading it on demand spares a process that makes no request (the developer's search tool,
// most tests) the thirty libraries libcurl needs. The program asks for the time page as soon as
// its window exists, so it starts the load once the toolkit is up: the libraries are loaded and
// libcurl initialised on a thread of their own, which a second core runs beside the window's
// while the window is built. Since nothing links libcurl, the package names libcurl4 among its
// dependencies itself.
#include "platform/http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstring>

#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace quivella {
namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// curl's own default since 8.3; older versions follow without end, bounded only by the time.
constexpr long kMaxRedirects = 30;

// The libcurl functions the request uses.
struct CurlApi {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// Looks up name in library as a function of type F; false when it is missing.
template <typename F>
bool Resolve(void* library, const char* name, F& function) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    return false;
  }
  static_assert(sizeof(function) == sizeof(symbol));
  std::memcpy(&function, &symbol, sizeof(function));
  return true;
}

// Loads libcurl and initialises it, once per process (curl_global_init must not run twice at
// once); nullptr when it cannot be had, which makes every request fail.
const CurlApi* Curl() {
  static std::once_flag once;
  static CurlApi api;
  static bool ready = false;
  std::call_once(once, [] {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    ready = library != nullptr && Resolve(library, "curl_global_init", api.globalInit) &&
            Resolve(library, "curl_easy_init", api.easyInit) &&
            Resolve(library, "curl_easy_setopt", api.setopt) &&
            Resolve(library, "curl_easy_perform", api.perform) &&
            Resolve(library, "curl_easy_cleanup", api.cleanup) &&
            Resolve(library, "curl_slist_append", api.slistAppend) &&
            Resolve(library, "curl_slist_free_all", api.slistFreeAll) &&
            api.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  });
  return ready ? &api : nullptr;
}

// The thread that loads libcurl ahead of the first request. The first request joins it; a
// process that makes none joins it at exit, so that no library is half loaded while the process
// ends.
class EarlyLoader {
 public:
  EarlyLoader() = default;
  EarlyLoader(const EarlyLoader&) = delete;
  EarlyLoader& operator=(const EarlyLoader&) = delete;
  ~EarlyLoader() { Join(); }

  // Starts the thread unless one was started or a request has come already.
  void Start() {
    const std::lock_guard<std::mutex> lock(mutex);
    if (settled) {
      return;
    }
    settled = true;
    try {
      thread = std::thread([] { Curl(); });
    } catch (const std::system_error&) {
      // No thread to be had: the first request loads the library itself.
    }
  }

  // Waits for the thread, if there is one, and keeps any later one from starting.
  void Join() {
    const std::lock_guard<std::mutex> lock(mutex);
    settled = true;
    if (thread.joinable()) {
      thread.join();
    }
  }

 private:
  std::mutex mutex;
  std::thread thread;
  bool settled = false;  // a thread was started, or a request made
};

EarlyLoader& TheEarlyLoader() {
  static EarlyLoader loader;
  return loader;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { Curl()->cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { Curl()->slistFreeAll(list); }
};

// Gives a time bound in libcurl's milliseconds, or nothing when it bounds nothing: libcurl reads
// 0 as "no time-out" and a negative value as about 49 days.
std::optional<long> TimeoutMs(std::chrono::milliseconds bound) {
  if (bound.count() <= 0 || bound.count() > std::numeric_limits<long>::max()) {
    return std::nullopt;
  }
  return static_cast<long>(bound.count());
}

struct Sink {
  Bytes body;
  std::size_t maxBody = 0;
};

// Appends a piece of the body; past the cap it keeps what fits and breaks the transfer off.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t length = size * count;
  const std::size_t room = sink->maxBody - sink->body.size();
  if (length > room) {
    sink->body.append(data, room);
    return room;  // fewer than offered: curl stops with a write error
  }
  sink->body.append(data, length);
  return length;
}

}  // namespace

std::optional<Bytes> HttpGet(std::string_view url, const HttpLimits& limits) {
  const std::optional<long> connectMs = TimeoutMs(limits.connect);
  const std::optional<long> totalMs = TimeoutMs(limits.total);
  TheEarlyLoader().Join();
  const CurlApi* curl = Curl();
  if (!connectMs || !totalMs || curl == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit());
  if (!easy) {
    return std::nullopt;
  }
  curl_slist* headers = nullptr;
  for (const char* header : {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"}) {
    curl_slist* grown = curl->slistAppend(headers, header);
    if (grown == nullptr) {
      curl->slistFreeAll(headers);
      return std::nullopt;
    }
    headers = grown;
  }
  const std::unique_ptr<curl_slist, SlistDeleter> headerList(headers);

  Sink sink;
  sink.maxBody = limits.maxBody;
  const std::string address(url);
  CURL* handle = easy.get();
  // Every option must take, or no request is made: an option libcurl refused would leave the
  // request open to other protocols, unbounded in time or in size. The proxy is libcurl's own
  // choice: the lower-case http_proxy and no_proxy variables of the user's environment (never
  // HTTP_PROXY, which a web server's CGI environment may set from a request's header).
  const bool configured =
      curl->setopt(handle, CURLOPT_URL, address.c_str()) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)) ==
          CURLE_OK &&
      curl->setopt(handle, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_HTTPHEADER, headerList.get()) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl->setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
      curl->setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, *connectMs) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_TIMEOUT_MS, *totalMs) == CURLE_OK &&
      // Time-outs by signal would disturb the window's thread; the resolver runs in its own
      // thread.
      curl->setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_WRITEFUNCTION, &Collect) == CURLE_OK &&
      curl->setopt(handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (!configured) {
    return std::nullopt;
  }

  const CURLcode result = curl->perform(handle);
  if (result != CURLE_OK && sink.body.empty()) {
    return std::nullopt;
  }
  return std::move(sink.body);
}

void StartLoadingHttpClient() { TheEarlyLoader().Start(); }

}  // namespace quivella
