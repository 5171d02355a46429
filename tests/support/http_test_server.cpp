// The scripted HTTP test server: one thread, one connection at a time, stoppable at any point
// through a wake-up channel that every wait also watches.
#include "tests/support/http_test_server.h"

#include <stdexcept>

#include "tests/support/sockets.h"

namespace quivella::testing {
namespace {

// Gives the reason phrase for the few statuses the tests use; any other code gets the generic
// "Status", which still makes a well-formed status line for Response.
std::string StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

// The listener is bound first so that port_ is set before any Url call. If the wake channel fails,
// the listener is closed before rethrowing, because no destructor runs for a half-built object.
// The thread starts last, since Run reads both listener_ and wake_.
HttpTestServer::HttpTestServer() {
  listener_ = sockets::ListenOnLoopback(port_);
  try {
    wake_ = sockets::OpenWakeChannel();
  } catch (...) {
    sockets::Close(listener_);
    throw;
  }
  thread_ = std::thread([this] { Run(); });
}

// The thread is joined before its sockets and wake channel are closed, so it never polls a closed
// descriptor.
HttpTestServer::~HttpTestServer() {
  Stop();
  sockets::Close(listener_);
  sockets::CloseWakeChannel(wake_);
}

// One byte on the wake channel makes every pending and later WaitFor or Pause return false, so
// Handle and Run unwind and join returns. After the join the thread is no longer joinable, so a
// second call does nothing.
void HttpTestServer::Stop() {
  if (thread_.joinable()) {
    sockets::Wake(wake_);
    thread_.join();
  }
}

// A later Serve, Stall or Trickle for the same path replaces the earlier script. The lock is
// needed because Handle reads scripts_ on the server thread.
void HttpTestServer::Serve(const std::string& path, std::string rawResponse) {
  const std::lock_guard lock(mutex_);
  scripts_[path] = Script{std::move(rawResponse), false, {}, {}};
}

void HttpTestServer::Stall(const std::string& path, std::string prefix) {
  const std::lock_guard lock(mutex_);
  scripts_[path] = Script{std::move(prefix), true, {}, {}};
}

void HttpTestServer::Trickle(const std::string& path, std::string head, std::string body,
                             std::chrono::milliseconds interval) {
  const std::lock_guard lock(mutex_);
  scripts_[path] = Script{std::move(head), false, std::move(body), interval};
}

// For example, Response("hi") gives "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length:
// 2\r\n\r\nhi".
std::string HttpTestServer::Response(std::string_view body, int status) {
  std::string raw = "HTTP/1.0 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
  raw += "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  raw += body;
  return raw;
}

std::string HttpTestServer::Redirect(std::string_view location) {
  std::string raw = "HTTP/1.0 302 Found\r\nLocation: ";
  raw += location;
  raw += "\r\nContent-Length: 0\r\n\r\n";
  return raw;
}

std::string HttpTestServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> HttpTestServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

// Waits until socket is ready (for writing with forWriting); false when the server is told to
// stop meanwhile.
bool HttpTestServer::WaitFor(sockets::Socket socket, bool forWriting) const {
  return sockets::WaitFor(socket, forWriting, wake_);
}

void HttpTestServer::Run() {
  // Each connection is handled to the end before the next accept, so requests are served one at a
  // time. A failed accept is skipped, and the loop ends only when a stop is signalled.
  while (WaitFor(listener_, false)) {
    const sockets::Socket connection = sockets::Accept(listener_);
    if (connection != sockets::kNone) {
      Handle(connection);
      sockets::Close(connection);
    }
  }
}

void HttpTestServer::Handle(sockets::Socket connection) {
  std::string request;
  char buffer[4096];
  // Reads only until the blank line that ends the head; a request body is never read. The handler
  // returns if the peer closes or fails (n <= 0), or on stop.
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (!WaitFor(connection, false)) {
      return;
    }
    const std::ptrdiff_t n = sockets::Receive(connection, buffer, sizeof buffer);
    if (n <= 0) {
      return;
    }
    request.append(buffer, static_cast<std::size_t>(n));
  }

  // The path is the second word of the request line.
  const std::size_t pathStart = request.find(' ') + 1;
  // For "GET /a?x=1 HTTP/1.0", pathStart is 4 and path is "/a?x=1": the query string is part of
  // the key, so a script must name it exactly.
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  // Unscripted paths get a 404. The script is copied under the lock so that the slow sends below
  // run without holding the mutex.
  Script script{Response("", 404), false, {}, {}};
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
    const auto found = scripts_.find(path);
    if (found != scripts_.end()) {
      script = found->second;
    }
  }

  std::string_view rest = script.bytes;
  // A send can take fewer bytes than offered, so rest advances by n until all of it is sent.
  while (!rest.empty()) {
    if (!WaitFor(connection, true)) {
      return;
    }
    const std::ptrdiff_t n = sockets::Send(connection, rest.data(), rest.size());
    if (n < 0) {
      return;  // the client went away, e.g. after taking all the body it wanted
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  for (const char byte : script.trickle) {
    // Each trickled byte is preceded by a full interval. A stop during the pause, or a send that
    // does not take the byte, ends the answer.
    if (!sockets::Pause(wake_, script.interval) || sockets::Send(connection, &byte, 1) != 1) {
      return;
    }
  }
  if (script.stall) {
    // Hold the connection until the client gives up (end of stream) or the server stops.
    while (WaitFor(connection, false)) {
      if (sockets::Receive(connection, buffer, sizeof buffer) <= 0) {
        return;
      }
    }
  }
}

std::uint16_t ClosedPort() {
  std::uint16_t port = 0;
  sockets::Close(sockets::BindLoopback(port));
  return port;
}

}  // namespace quivella::testing
