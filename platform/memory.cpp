// Huge pages for large buffers, through madvise, and memory aligned to them.
#include "platform/memory.h"

#include <sys/mman.h>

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

void PreferHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) {
    // Advice only: where it is refused the pages are ordinary ones.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}

void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargeAllocation) {
    return ::operator new(bytes);
  }
  if (bytes > SIZE_MAX - kHugePage) {
    throw std::bad_alloc();
  }
  const std::size_t size = HugePagesFor(bytes);
  void* const data = ::operator new(size, std::align_val_t{kHugePage});
  PreferHugePages(data, size);
  return data;
}

void FreeLarge(void* data, std::size_t bytes) noexcept {
  if (bytes < kLargeAllocation) {
    ::operator delete(data, bytes);
    return;
  }
  ::operator delete(data, HugePagesFor(bytes), std::align_val_t{kHugePage});
}

}  // namespace quivella
