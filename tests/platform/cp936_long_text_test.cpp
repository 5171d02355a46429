// Code page 936 conversions of texts longer than the conversions' 32-bit lengths. Linux only:
// the text of several GiB is one small block mapped again and again, which takes POSIX mmap.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cp936.h"

namespace quivella {
namespace {

// A read-only stretch of memory that holds one byte value throughout, made of one small shared
// block mapped again and again, so a text of several GiB costs a few MiB.
class RepeatedBytes {
 public:
  RepeatedBytes(char value, std::size_t size) {
    constexpr std::size_t kBlock = std::size_t{16} << 20;
    const std::size_t blocks = (size + kBlock - 1) / kBlock;
    const int fd = memfd_create("quivella-repeated-bytes", 0);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(kBlock)) != 0) {
      return;
    }
    if (void* block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        block != MAP_FAILED) {
      std::memset(block, value, kBlock);
      munmap(block, kBlock);
      void* base = mmap(nullptr, blocks * kBlock, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (base != MAP_FAILED) {
        base_ = static_cast<char*>(base);
        mapped_ = blocks * kBlock;
        size_ = size;
        for (std::size_t i = 0; i < blocks; ++i) {
          if (mmap(base_ + i * kBlock, kBlock, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) ==
              MAP_FAILED) {
            size_ = 0;
          }
        }
      }
    }
    close(fd);
  }
  ~RepeatedBytes() {
    if (base_ != nullptr) {
      munmap(base_, mapped_);
    }
  }
  RepeatedBytes(const RepeatedBytes&) = delete;
  RepeatedBytes& operator=(const RepeatedBytes&) = delete;

  bool Ready() const { return size_ > 0; }
  std::string_view Bytes() const { return {base_, size_}; }
  std::u16string_view Units() const {
    return {reinterpret_cast<const char16_t*>(base_), size_ / 2};
  }

 private:
  char* base_ = nullptr;
  std::size_t mapped_ = 0;
  std::size_t size_ = 0;
};

TEST(Cp936, TextsTooLongForIcuConvertToNothing) {
  // Past 4 GiB a length cut to 32 bits would come out small and positive: the conversion would
  // give the first 16 MiB as if they were the whole text.
  const RepeatedBytes text('a', (std::size_t{1} << 32) + (std::size_t{16} << 20));
  ASSERT_TRUE(text.Ready());
  EXPECT_EQ(ToUtf16Terminated(text.Bytes()), std::u16string(1, u'\0'));
  // The same bytes read as 2^31 + 2^23 units of U+6161.
  EXPECT_EQ(FromUtf16Composed(text.Units()), "");
}

}  // namespace
}  // namespace quivella
