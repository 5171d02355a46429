// The probe's large blocks, called directly: sanitized builds keep their own operator new, so
// the probe's own does not run under the tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/probe/large_blocks.h"

namespace quivella::probe {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

TEST(ProbeLargeBlocks, MappedOnHugePageBoundariesAndFreedOnce) {
  for (const std::size_t size : {kLargeBlock, kLargeBlock + 1, std::size_t{kHugePage - 64},
                                 std::size_t{kHugePage - 63}, std::size_t{3} << 20}) {
    auto* data = static_cast<unsigned char*>(NewLargeBlock(size));
    ASSERT_NE(data, nullptr) << size;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    EXPECT_EQ(at % alignof(std::max_align_t), 0u) << size;
    EXPECT_EQ(at / kHugePage * kHugePage + 64, at) << size;
    data[0] = 1;
    data[size - 1] = 2;  // the whole block is mapped
    EXPECT_TRUE(DeleteLargeBlock(data)) << size;
    EXPECT_FALSE(DeleteLargeBlock(data)) << size;  // no longer alive: not unmapped twice
  }
  void* small = std::malloc(64);
  EXPECT_FALSE(DeleteLargeBlock(small));
  EXPECT_FALSE(DeleteLargeBlock(nullptr));
  std::free(small);
}

// Past the blocks it keeps track of, a large block comes from malloc, and delete tells the two
// apart (a malloc block handed to free, or a mapping to it, is what the sanitizer reports).
TEST(ProbeLargeBlocks, ManyAliveFallBackToMalloc) {
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) {
    void* data = NewLargeBlock(kLargeBlock);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0xAB, kLargeBlock);
    blocks.push_back(data);
  }
  int mapped = 0;
  int fromMalloc = 0;
  for (void* data : blocks) {
    if (DeleteLargeBlock(data)) {
      ++mapped;
    } else {
      ++fromMalloc;
      std::free(data);
    }
  }
  EXPECT_GT(mapped, 0);
  EXPECT_GT(fromMalloc, 0);
}

}  // namespace
}  // namespace quivella::probe
