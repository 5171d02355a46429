// An owner of one COM interface pointer, released when the owner goes.
#pragma once

#include <windows.h>

namespace quivella::windows {

// Holds a COM interface pointer and releases it. Empty until a creating call fills Out().
template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (pointer != nullptr) {
      pointer->Release();
    }
  }
  Interface* operator->() const { return pointer; }
  Interface* Get() const { return pointer; }
  // Where a creating call writes the pointer; the owner must be empty.
  Interface** Out() { return &pointer; }
  explicit operator bool() const { return pointer != nullptr; }

 private:
  Interface* pointer = nullptr;
};

}  // namespace quivella::windows
