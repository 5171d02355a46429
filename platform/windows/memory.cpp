// Huge pages on Windows: none are asked for.
//
// Windows gives large pages only to a process holding the "lock pages in memory" privilege,
// which an ordinary user's program does not have, and only as memory allocated for them
// (VirtualAlloc with MEM_LARGE_PAGES), never as advice on memory already reserved. Large blocks
// keep their 2 MiB alignment (platform/memory.cpp), so they behave as on Linux in every other
// respect.
#include "platform/memory.h"

namespace quivella {

void PreferHugePages(void*, std::size_t) {}

}  // namespace quivella
