// The few socket calls the test HTTP server makes, over POSIX sockets on Linux and Winsock on
// Windows (tests/support/posix/, tests/support/windows/).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quivella::testing::sockets {

// A socket, or either end of a wake-up channel; kNone for none.
using Socket = std::intptr_t;
inline constexpr Socket kNone = -1;

// Returns a listening socket on 127.0.0.1 on an ephemeral port, and that port; throws
// std::runtime_error when it cannot be made.
Socket ListenOnLoopback(std::uint16_t& port);
// Returns a socket bound to an ephemeral port of 127.0.0.1 and not listening, and that port.
Socket BindLoopback(std::uint16_t& port);
// Accepts a connection, or gives kNone.
Socket Accept(Socket listener);
// Receives up to size bytes: how many, 0 at the end of the stream, negative on an error.
std::ptrdiff_t Receive(Socket connection, char* data, std::size_t size);
// Sends up to size bytes, never raising a signal: how many, negative on an error.
std::ptrdiff_t Send(Socket connection, const char* data, std::size_t size);
void Close(Socket socket);

// A channel whose read end becomes readable once Wake is called, for stopping a wait.
struct WakeChannel {
  Socket read = kNone;
  Socket write = kNone;
};
WakeChannel OpenWakeChannel();
void Wake(const WakeChannel& channel);
void CloseWakeChannel(const WakeChannel& channel);

// Waits until socket is readable (or writable, with forWriting); false when channel is woken
// meanwhile or the wait fails.
bool WaitFor(Socket socket, bool forWriting, const WakeChannel& channel);
// Waits for interval; false when channel is woken meanwhile.
bool Pause(const WakeChannel& channel, std::chrono::milliseconds interval);

}  // namespace quivella::testing::sockets
