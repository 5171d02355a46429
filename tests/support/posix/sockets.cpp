// The test server's socket calls over POSIX sockets; the wake-up channel is a pipe.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/sockets.h"

namespace quivella::testing::sockets {

Socket BindLoopback(std::uint16_t& port) {
  // Port 0 asks the system for an ephemeral port; getsockname then reads the chosen one, which is
  // returned through port in host order. The descriptor is closed before any throw.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error("socket failed");
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

Socket ListenOnLoopback(std::uint16_t& port) {
  const Socket fd = BindLoopback(port);
  if (::listen(static_cast<int>(fd), 8) != 0) {
    Close(fd);
    throw std::runtime_error("listen failed");
  }
  return fd;
}

Socket Accept(Socket listener) {
  // A failed accept gives kNone, which Run skips.
  const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
  return fd < 0 ? kNone : fd;
}

std::ptrdiff_t Receive(Socket connection, char* data, std::size_t size) {
  return ::recv(static_cast<int>(connection), data, size, 0);
}

std::ptrdiff_t Send(Socket connection, const char* data, std::size_t size) {
  // MSG_NOSIGNAL makes a send to a closed peer return -1 instead of raising SIGPIPE; Handle takes
  // that as the client having gone.
  return ::send(static_cast<int>(connection), data, size, MSG_NOSIGNAL);
}

void Close(Socket socket) {
  if (socket != kNone) {
    ::close(static_cast<int>(socket));
  }
}

WakeChannel OpenWakeChannel() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // fds[0] is the read end that the polls watch; fds[1] is the write end that Wake uses.
  return {fds[0], fds[1]};
}

void Wake(const WakeChannel& channel) {
  const char wake = 1;
  // The byte is never read back, so the pipe stays readable and every later wait also reports a
  // stop.
  [[maybe_unused]] const ssize_t ignored = ::write(static_cast<int>(channel.write), &wake, 1);
}

void CloseWakeChannel(const WakeChannel& channel) {
  Close(channel.read);
  Close(channel.write);
}

// Waits with no timeout, retrying on EINTR. The wake end is checked first, so a stop wins when
// both are ready. Any revents on the socket, errors and hang-ups included, gives true, leaving the
// following recv or send to report the failure.
bool WaitFor(Socket socket, bool forWriting, const WakeChannel& channel) {
  pollfd fds[2] = {{static_cast<int>(socket), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                   {static_cast<int>(channel.read), POLLIN, 0}};
  while (true) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready < 0 || (fds[1].revents & POLLIN) != 0) {
      return false;
    }
    if (fds[0].revents != 0) {
      return true;
    }
  }
}

bool Pause(const WakeChannel& channel, std::chrono::milliseconds interval) {
  pollfd wake = {static_cast<int>(channel.read), POLLIN, 0};
  // True only when the interval passes with nothing on the wake end; a stop or a poll error gives
  // false.
  return ::poll(&wake, 1, static_cast<int>(interval.count())) == 0;
}

}  // namespace quivella::testing::sockets
