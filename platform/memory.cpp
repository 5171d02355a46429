// Memory aligned to huge pages for large buffers; each system says in platform/<system>/memory.cpp
// how it prefers huge pages.
#include "platform/memory.h"

#include <cstdint>
#include <new>

namespace quivella {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Rounds bytes up to whole huge pages.
std::size_t HugePagesFor(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~static_cast<std::size_t>(kHugePage - 1);
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargeAllocation) {
    return ::operator new(bytes);
  }
  if (bytes > SIZE_MAX - kHugePage) {
    throw std::bad_alloc();
  }
  const std::size_t size = HugePagesFor(bytes);
  void* const data = ::operator new (size, std::align_val_t{kHugePage});
  PreferHugePages(data, size);
  return data;
}

void FreeLarge(void* data, std::size_t bytes) noexcept {
  if (bytes < kLargeAllocation) {
    ::operator delete(data, bytes);
    return;
  }
  ::operator delete (data, HugePagesFor(bytes), std::align_val_t{kHugePage});
}

}  // namespace quivella
