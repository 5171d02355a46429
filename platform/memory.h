// Large buffers: backing a freshly reserved buffer with the system's huge pages.
//
// Filling 16 MB of new memory takes four thousand page faults in 4 KiB pages, and a fault is
// costly on virtual machines; in 2 MiB pages it takes eight. The bank's UTF-16 form and its
// copies are such buffers, made once per selection.
#pragma once

#include <cstddef>
#include <new>

namespace quivella {

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages when
// they are first touched. Does nothing for small buffers, or where the system has no such pages.
void PreferHugePages(void* data, std::size_t bytes);

// Reserves room for count elements in text (a std::string or std::u16string) and prefers huge
// pages for it, before anything is written into it.
template <typename String>
void ReserveLarge(String& text, std::size_t count) {
  text.reserve(count);
  PreferHugePages(text.data(), text.capacity() * sizeof(typename String::value_type));
}

// Allocates bytes of memory. From kLargeAllocation on, the memory starts on a 2 MiB boundary and
// runs on to one, with huge pages preferred for all of it: a buffer that malloc places mid-page
// leaves up to 2 MiB at each end in small pages. Smaller sizes come from operator new, and large
// ones from its aligned form. Throws std::bad_alloc when memory runs out.
void* AllocateLarge(std::size_t bytes);
// Frees memory from AllocateLarge(bytes).
void FreeLarge(void* data, std::size_t bytes) noexcept;

// Below this many bytes AllocateLarge is operator new: a huge page is cleared whole when it is
// first touched, which costs about as much as faulting in this much memory in small pages.
inline constexpr std::size_t kLargeAllocation = std::size_t{256} << 10;

// An allocator for large arrays (std::vector<T, LargeAllocator<T>>) that take their memory from
// AllocateLarge.
template <typename T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}  // NOLINT: converts as allocators must

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(AllocateLarge(count * sizeof(T)));
  }
  void deallocate(T* data, std::size_t count) noexcept { FreeLarge(data, count * sizeof(T)); }

  friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

}  // namespace quivella
