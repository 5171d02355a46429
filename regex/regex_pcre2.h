// PCRE2 inside the regex layer: its 16-bit API, its handles as owned objects, the counting
// allocator and the per-thread match resources. Internal to regex/: only the compiler and the
// matcher include it, and no header of the layer shows PCRE2 to its users.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "regex/regex_matcher.h"

namespace quivella::regex::internal {

// The JIT stack's first size; it grows up to the most a stack is created with.
inline constexpr std::size_t kJitStackStart = 32 * 1024;

struct MatchContextDeleter {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct GeneralContextDeleter {
  void operator()(pcre2_general_context* p) const { pcre2_general_context_free(p); }
};

// Returns units as PCRE2's 16-bit subject and pattern type.
inline PCRE2_SPTR AsPcre2(const char16_t* units) { return reinterpret_cast<PCRE2_SPTR>(units); }

// Counts what PCRE2 allocates through a general context: the match data and the interpreter's
// backtracking frames, which PCRE2 keeps in the match data from one match to the next.
struct CountedBlock {
  std::size_t size;
  std::max_align_t align;  // keeps what follows aligned for any type
};

inline void* CountedMalloc(PCRE2_SIZE size, void* data) {
  void* raw = std::malloc(sizeof(CountedBlock) + size);
  if (raw == nullptr) {
    return nullptr;
  }
  auto* block = static_cast<CountedBlock*>(raw);
  block->size = size;
  *static_cast<std::size_t*>(data) += size;
  return &block->align;
}

inline void CountedFree(void* pointer, void* data) {
  if (pointer == nullptr) {
    return;
  }
  auto* block =
      reinterpret_cast<CountedBlock*>(static_cast<char*>(pointer) - offsetof(CountedBlock, align));
  *static_cast<std::size_t*>(data) -= block->size;
  std::free(block);
}

// What a thread keeps between searches: a match context with the limits, a small JIT stack,
// and match data large enough for the patterns seen so far. A search that needs more takes it
// for its own length (Search below) and gives it back at its end.
class MatchResources {
 public:
  MatchResources()
      : general(pcre2_general_context_create(CountedMalloc, CountedFree, &held)),
        context(pcre2_match_context_create(nullptr)),
        keptStack(pcre2_jit_stack_create(kJitStackStart, kKeptJitStackSize, nullptr)) {
    if (context) {
      pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
    }
  }
  MatchResources(const MatchResources&) = delete;
  MatchResources& operator=(const MatchResources&) = delete;

  pcre2_match_context* Context() const { return context.get(); }
  pcre2_jit_stack* KeptStack() const { return keptStack.get(); }
  bool Usable() const { return general && context; }

  // Returns match data with room for slots start/end pairs; null when out of memory.
  pcre2_match_data* MatchData(std::uint32_t slots) {
    if (!matchData || capacity < slots) {
      matchData.reset();
      matchData.reset(pcre2_match_data_create(slots, general.get()));
      capacity = matchData ? slots : 0;
    }
    return matchData.get();
  }

  // Lets go of the match data when the interpreter's frames in it have grown large.
  void Trim() {
    if (held > kKeptHeapBytes) {
      matchData.reset();
      capacity = 0;
    }
  }

  std::size_t Retained() const { return held + (keptStack ? kKeptJitStackSize : 0); }

 private:
  // The heap a thread keeps between searches: the interpreter's first frames and some room.
  static constexpr std::size_t kKeptHeapBytes = std::size_t{256} << 10;

  std::size_t held = 0;  // bytes PCRE2 holds through general
  std::unique_ptr<pcre2_general_context, GeneralContextDeleter> general;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context;
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> keptStack;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData;
  std::uint32_t capacity = 0;
};

// Returns the calling thread's match resources.
inline MatchResources& ThreadResources() {
  thread_local MatchResources resources;
  return resources;
}

}  // namespace quivella::regex::internal
