// Large buffers: backing a freshly reserved buffer with the system's huge pages.
//
// Filling 16 MB of new memory takes four thousand page faults in 4 KiB pages, and a fault is
// costly on virtual machines; in 2 MiB pages it takes eight. The bank's UTF-16 form and its
// copies are such buffers, made once per selection.
#pragma once

#include <cstddef>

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

}  // namespace quivella
