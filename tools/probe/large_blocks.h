// Large blocks in memory of their own, on huge pages: what the probe's operator new gives a
// block of kLargeBlock bytes or more (large_new.cpp).
//
// A search over a large bank fills several fresh buffers of megabytes (the bank's bytes, its
// UTF-16 form, the index, the listed texts), and in a process that runs once every page of them
// is new. Where malloc places such a buffer mid-page, up to 2 MiB at each end stays in small
// pages, and on a virtual machine a fault per small page costs more than filling the page. Here
// a large block is mapped on 2 MiB boundaries, all of it in huge pages.
#pragma once

#include <cstddef>

namespace quivella::probe {

inline constexpr std::size_t kLargeBlock = std::size_t{512} << 10;

// Maps a block of size bytes, its data aligned for any type; malloc's block when too many large
// blocks are alive, nullptr when memory runs out.
void* NewLargeBlock(std::size_t size);

// Frees data when it came from a mapping of NewLargeBlock; false when it is malloc's (or
// nullptr), which the caller frees.
bool DeleteLargeBlock(void* data);

}  // namespace quivella::probe
