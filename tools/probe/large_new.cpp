// The probe's operator new and delete: large blocks in memory of their own on huge pages.
//
// A search over a large bank fills several fresh buffers of megabytes (the bank's bytes, its
// UTF-16 form, the index, the listed texts), and in a process that runs once every page of them
// is new. Where malloc places such a buffer mid-page, up to 2 MiB at each end stays in small
// pages, and on a virtual machine a fault per small page costs more than filling the page. Here
// a block from kLargeBlock on is mapped on 2 MiB boundaries, all of it in huge pages.
//
// Builds with AddressSanitizer keep its own operator new, which checks every block.
#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{512} << 10;
// A large block's data starts this far into its mapping: past the mapping's size, and aligned
// for any type.
constexpr std::uintptr_t kHeader = 64;

// The mappings of the large blocks alive, so that delete knows a large block from malloc's,
// whose addresses may also lie kHeader past a 2 MiB boundary. A block that finds no free entry
// comes from malloc instead.
std::array<std::atomic<std::uintptr_t>, 64> LiveBlocks{};

// Maps a large block of size bytes and enters it in LiveBlocks; malloc's block when LiveBlocks
// is full, nullptr when memory runs out.
void* NewLarge(std::size_t size) {
  if (size > SIZE_MAX - 2 * kHugePage) {
    return nullptr;
  }
  const std::size_t length = (size + kHeader + kHugePage - 1) & ~(kHugePage - 1);
  for (std::atomic<std::uintptr_t>& entry : LiveBlocks) {
    std::uintptr_t expected = 0;
    if (entry.load(std::memory_order_relaxed) != 0 ||
        !entry.compare_exchange_strong(expected, 1)) {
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

// Frees data when it is a large block; false when it is malloc's.
bool DeleteLarge(void* data) {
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

// Allocates size bytes as operator new must: never nullptr, std::bad_alloc instead.
void* Allocate(std::size_t size) {
  void* data = size >= kLargeBlock ? NewLarge(size) : std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) {
    throw std::bad_alloc();
  }
  return data;
}

// Frees a block from Allocate.
void Free(void* data) noexcept {
  if (data != nullptr && !DeleteLarge(data)) {
    std::free(data);
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* data) noexcept { Free(data); }
void operator delete[](void* data) noexcept { Free(data); }
void operator delete(void* data, std::size_t) noexcept { Free(data); }
void operator delete[](void* data, std::size_t) noexcept { Free(data); }

#endif  // !defined(__SANITIZE_ADDRESS__)
