// The probe's large blocks: mappings on 2 MiB boundaries, and a list of those alive.
#include "tools/probe/large_blocks.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace quivella::probe {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// A large block's data starts this far into its mapping: past the mapping's size, and aligned
// for any type.
constexpr std::uintptr_t kHeader = 64;

// The mappings of the large blocks alive, so that delete knows a large block from malloc's,
// whose addresses may also lie kHeader past a 2 MiB boundary. A block that finds no free entry
// comes from malloc instead.
std::array<std::atomic<std::uintptr_t>, 64> LiveBlocks{};

}  // namespace

void* NewLargeBlock(std::size_t size) {
  if (size > SIZE_MAX - 2 * kHugePage) {
    return nullptr;
  }
  const std::size_t length = (size + kHeader + kHugePage - 1) & ~(kHugePage - 1);
  for (std::atomic<std::uintptr_t>& entry : LiveBlocks) {
    std::uintptr_t expected = 0;
    if (entry.load(std::memory_order_relaxed) != 0 || !entry.compare_exchange_strong(expected, 1)) {
      continue;
    }
    // Map a huge page more than needed and give back what lies outside the aligned middle.
    void* const map = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
      entry.store(0);
      return nullptr;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(map);
    const std::uintptr_t base = (begin + kHugePage - 1) & ~(kHugePage - 1);
    if (base > begin) {
      ::munmap(map, base - begin);
    }
    if (begin + length + kHugePage > base + length) {
      ::munmap(reinterpret_cast<void*>(base + length), begin + kHugePage - base);
    }
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(base), length, MADV_HUGEPAGE);
#endif
    *reinterpret_cast<std::size_t*>(base) = length;
    entry.store(base);
    return reinterpret_cast<void*>(base + kHeader);
  }
  return std::malloc(size);
}

bool DeleteLargeBlock(void* data) {
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  if ((at & (kHugePage - 1)) != kHeader) {
    return false;
  }
  const std::uintptr_t base = at - kHeader;
  for (std::atomic<std::uintptr_t>& entry : LiveBlocks) {
    std::uintptr_t expected = base;
    if (entry.load(std::memory_order_relaxed) == base &&
        entry.compare_exchange_strong(expected, 0)) {
      ::munmap(reinterpret_cast<void*>(base), *reinterpret_cast<const std::size_t*>(base));
      return true;
    }
  }
  return false;
}

}  // namespace quivella::probe
