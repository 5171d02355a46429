// The test server's socket calls over Winsock. Windows waits on sockets only, so the wake-up
// channel is a connected pair of loopback sockets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "tests/support/sockets.h"

namespace quivella::testing::sockets {
namespace {

// Starts Winsock once per process; it stays up until the process ends.
void StartWinsock() {
  // A function-local static is initialised once, even across threads, and its result is kept. A
  // failed start therefore throws on every later call without retrying WSAStartup.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) {
    throw std::runtime_error("WSAStartup failed");
  }
}

// Socket is wide enough to hold a SOCKET, and kNone (-1) converts to INVALID_SOCKET.
SOCKET Native(Socket socket) { return static_cast<SOCKET>(socket); }
// recv and send take an int length, so one call moves at most 2^30 bytes. For example, a 3 GiB
// request moves 1073741824, and callers loop on the count returned.
int Length(std::size_t size) { return static_cast<int>(size > 1u << 30 ? 1u << 30 : size); }

}  // namespace

Socket BindLoopback(std::uint16_t& port) {
  StartWinsock();
  const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd == INVALID_SOCKET) {
    throw std::runtime_error("socket failed");
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then reads back the one chosen.
  address.sin_port = 0;
  int length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(fd);
    throw std::runtime_error("bind failed");
  }
  // The port comes back in network byte order.
  port = ntohs(address.sin_port);
  return static_cast<Socket>(fd);
}

Socket ListenOnLoopback(std::uint16_t& port) {
  const Socket fd = BindLoopback(port);
  if (::listen(Native(fd), 8) != 0) {
    Close(fd);
    throw std::runtime_error("listen failed");
  }
  return fd;
}

// Accept blocks until a connection arrives; the peer's address is not needed.
Socket Accept(Socket listener) {
  const SOCKET fd = ::accept(Native(listener), nullptr, nullptr);
  return fd == INVALID_SOCKET ? kNone : static_cast<Socket>(fd);
}

// recv returns SOCKET_ERROR (-1) on failure, which fits the negative-on-error contract.
std::ptrdiff_t Receive(Socket connection, char* data, std::size_t size) {
  return ::recv(Native(connection), data, Length(size), 0);
}

std::ptrdiff_t Send(Socket connection, const char* data, std::size_t size) {
  return ::send(Native(connection), data, Length(size), 0);
}

// Close ignores kNone, so an unset end of a channel can be closed without a check.
void Close(Socket socket) {
  if (socket != kNone) {
    ::closesocket(Native(socket));
  }
}

// A listener on an ephemeral port accepts a connection from the write socket, and the accepted
// socket becomes the read end. The listener is closed on every path once the pair exists or the
// attempt fails.
WakeChannel OpenWakeChannel() {
  std::uint16_t port = 0;
  const Socket listener = ListenOnLoopback(port);
  WakeChannel channel;
  channel.write = static_cast<Socket>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (Native(channel.write) == INVALID_SOCKET ||
      ::connect(Native(channel.write), reinterpret_cast<sockaddr*>(&address), sizeof address) !=
          0) {
    Close(listener);
    throw std::runtime_error("wake-up channel failed");
  }
  // connect has already completed the handshake, so the connection waits in the listen queue and
  // Accept returns at once.
  channel.read = Accept(listener);
  Close(listener);
  if (channel.read == kNone) {
    Close(channel.write);
    throw std::runtime_error("wake-up channel failed");
  }
  return channel;
}

// The byte is never read, so the read end stays readable, and every later WaitFor or Pause on this
// channel returns false.
void Wake(const WakeChannel& channel) {
  const char wake = 1;
  ::send(Native(channel.write), &wake, 1, 0);
}

void CloseWakeChannel(const WakeChannel& channel) {
  Close(channel.read);
  Close(channel.write);
}

// Waits without a timeout. A wake-up wins even when the socket is also ready. Any revents on the
// socket, including POLLERR or POLLHUP, counts as ready, leaving the next Receive or Send to
// report the failure.
bool WaitFor(Socket socket, bool forWriting, const WakeChannel& channel) {
  WSAPOLLFD fds[2] = {{Native(socket), static_cast<SHORT>(forWriting ? POLLWRNORM : POLLRDNORM), 0},
                      {Native(channel.read), POLLRDNORM, 0}};
  const int ready = ::WSAPoll(fds, 2, -1);
  if (ready < 0 || (fds[1].revents & POLLRDNORM) != 0) {
    return false;
  }
  return fds[0].revents != 0;
}

bool Pause(const WakeChannel& channel, std::chrono::milliseconds interval) {
  WSAPOLLFD wake = {Native(channel.read), POLLRDNORM, 0};
  // True only when the interval passes with nothing ready. A wake-up (1) or a failed wait (-1)
  // gives false.
  return ::WSAPoll(&wake, 1, static_cast<INT>(interval.count())) == 0;
}

}  // namespace quivella::testing::sockets
