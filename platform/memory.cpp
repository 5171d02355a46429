// Huge pages for large buffers, through madvise, and memory mapped on huge-page boundaries.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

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
  if (bytes > SIZE_MAX - 2 * kHugePage) {
    throw std::bad_alloc();
  }
  // Map a huge page more than needed and give back what lies outside the aligned middle.
  const std::size_t size = HugePagesFor(bytes);
  const std::size_t mapped = size + kHugePage;
  void* const map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
  if (map == MAP_FAILED) {
    throw std::bad_alloc();
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > begin) {
    ::munmap(map, aligned - begin);
  }
  const std::uintptr_t end = aligned + size;
  if (begin + mapped > end) {
    ::munmap(reinterpret_cast<void*>(end), begin + mapped - end);
  }
  void* const data = reinterpret_cast<void*>(aligned);
  PreferHugePages(data, size);
  return data;
}

void FreeLarge(void* data, std::size_t bytes) noexcept {
  if (data == nullptr) {
    return;
  }
  if (bytes < kLargeAllocation) {
    ::operator delete(data, bytes);
    return;
  }
  ::munmap(data, HugePagesFor(bytes));
}

}  // namespace quivella
