// Large arrays: memory on huge-page boundaries that behaves as any other.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quivella {
namespace {

TEST(Memory, LargeArraysStartOnHugePagesAndKeepTheirContents) {
  std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> array;
  constexpr std::uint32_t kCount = 3'000'000;  // grows from small sizes through large ones
  for (std::uint32_t k = 0; k < kCount; ++k) {
    array.push_back(k * 7);
    if (array.capacity() * sizeof(std::uint32_t) >= kLargeAllocation) {
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % (std::uintptr_t{2} << 20), 0u)
          << array.capacity();
    }
  }
  for (std::uint32_t k = 0; k < kCount; ++k) {
    ASSERT_EQ(array[k], k * 7);
  }
}

}  // namespace
}  // namespace quivella
