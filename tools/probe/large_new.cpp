// The probe's operator new and delete: blocks of kLargeBlock bytes or more in memory of their
// own on huge pages (large_blocks.h), the rest from malloc.
//
// Builds with AddressSanitizer keep its own operator new, which checks every block; the tests
// call the large blocks directly.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "tools/probe/large_blocks.h"

#if !defined(__SANITIZE_ADDRESS__)

namespace {

// Allocates size bytes as operator new must: never nullptr, std::bad_alloc instead.
void* Allocate(std::size_t size) {
  void* data = size >= quivella::probe::kLargeBlock ? quivella::probe::NewLargeBlock(size)
                                                    : std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) {
    throw std::bad_alloc();
  }
  return data;
}

// Frees a block from Allocate.
void Free(void* data) noexcept {
  if (data != nullptr && !quivella::probe::DeleteLargeBlock(data)) {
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
