// The matcher: the limits every search runs under, what a search gives (MatchStatus and
// MatchList) and where a caller lets it look (MatchRegions). CompiledPattern::FindAll
// (regex_compiler.h declares it with the compiled pattern) runs the dialect's global iteration.
// Every limit that keeps a hostile pattern from hanging or crashing the program is set here, and
// each holds on the JIT and on the interpreter alike. Nothing throws but memory running out
// inside PCRE2, which goes to the new handler (else std::bad_alloc) as in operator new; PCRE2's
// other codes become a MatchStatus.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quivella::regex {

// The match limit: how much backtracking PCRE2 may do in one match attempt (it counts afresh
// at each start position). It stops a catastrophic pattern such as (a|a)*[bc] at one place.
inline constexpr std::uint32_t kMatchLimit = 10'000'000;
// The match limit of the quick try at each attempt. An attempt of a real search over a bank's
// lines needs a few dozen steps; one that needs more than this runs again, from the
// same place, on the pattern with dense budget checks (regex_emitter.h) and the full limit, as
// does the rest of the search. The quick try cannot run long between its own checks: its
// repeats give up each unit they took as a counted step.
inline constexpr std::uint32_t kQuickMatchLimit = 128;
// The step budget of one FindAll: what decides whether a search ends as kLimitExceeded. It is
// counted, never timed, so the same search over the same subject gives the same answer however
// busy the machine is. A quick attempt counts as many steps as its match limit allows, whatever
// it took, and the interpreter's kInterpreterStepCost times as many, since it runs its steps
// several times slower. Once quick attempts have counted half the budget, the rest of the
// search runs on the densely checked pattern, which makes a callout at every choice and runs
// little between two: each of its callouts counts kStepsPerCheck, since a callout costs as much
// time as some dozens of steps of the JIT (PCRE2 fills in a callout block for it). A search
// that spends the budget blocks for about a second on these two-core machines, a half on quick
// attempts and a half on callouts at worst; a pattern search over a 14 MB bank of 350,000 lines
// stays well within it.
inline constexpr std::uint64_t kSearchSteps = 400'000'000;
inline constexpr std::uint64_t kStepsPerCheck = 16;
inline constexpr std::uint64_t kInterpreterStepCost = 4;
// The heap the interpreter may use for its backtracking frames, in KiB: some hundred thousand
// levels of backtracking, far more than a search over a bank needs.
inline constexpr std::uint32_t kHeapLimitKiB = 32 * 1024;
// The JIT stack each thread keeps for the first try of every call, and the one a search takes
// for the attempts that need more and gives back when it ends. The 32 KiB default fails at
// about ten thousand iterations of a simple loop; the memory is reserved, not touched, until a
// match needs it.
inline constexpr std::size_t kKeptJitStackSize = std::size_t{1} << 20;
inline constexpr std::size_t kJitStackSize = std::size_t{64} << 20;
// How long one FindAll may search, by the clock: a backstop only, for a look at the budget that
// comes late (a single step over a long subject). The step budget ends every search long before
// it, also on a machine several times slower or busier; the clock is looked at by the callouts,
// at attempts and inside them. Tests pass a spent one to see that it is looked at.
inline constexpr std::chrono::milliseconds kFindAllBudget{5000};
// The longest subject, in UTF-16 units: offsets are kept as 32-bit integers.
inline constexpr std::size_t kMaxSubjectLength = 0x7FFFFFFE;
// The most offsets one FindAll records (256 MiB): many groups times many matches could
// otherwise exhaust memory. A search over the whole bank records about a million.
inline constexpr std::size_t kMaxMatchOffsets = std::size_t{1} << 26;

enum class MatchStatus : std::uint8_t {
  kOk,
  kLimitExceeded,   // the match, heap or JIT stack limit, the step budget, the clock's backstop
                    // or kMaxMatchOffsets
  kSubjectTooLong,  // longer than kMaxSubjectLength
  kFailed,          // any other PCRE2 error
};

// The matches of one FindAll as flat offsets: for each match, the start and end of the whole
// match and then of each capturing group, -1 for a group that took no part.
class MatchList {
 public:
  int GroupCount() const { return groupCount; }
  int Count() const { return count; }
  // The offsets of slot (0 for the whole match, g for group g) of match index; both are -1
  // when the group took no part. Index and slot must be in range.
  std::int32_t Start(int index, int slot) const { return offsets[Position(index, slot)]; }
  std::int32_t End(int index, int slot) const { return offsets[Position(index, slot) + 1]; }

 private:
  friend class CompiledPattern;
  std::size_t Position(int index, int slot) const {
    return (static_cast<std::size_t>(index) * static_cast<std::size_t>(groupCount + 1) +
            static_cast<std::size_t>(slot)) *
           2;
  }

  int groupCount = 0;
  int count = 0;
  std::vector<std::int32_t> offsets;
};

// Where the matches of a pattern can lie, as its caller knows from the pattern's shape: from
// any position, the next stretch of the subject in which a match may start and then also ends.
// FindAll tries the pattern only inside these stretches, each as if the subject ended with it
// (what comes before stays visible to lookbehinds). A caller that names a stretch too narrow
// loses matches; FindAll cannot tell.
class MatchRegions {
 public:
  struct Region {
    std::size_t begin;
    std::size_t end;
  };
  virtual ~MatchRegions() = default;
  // Returns the first region with begin at or after from, or nothing when no match starts
  // at or after from.
  virtual std::optional<Region> Next(std::u16string_view subject, std::size_t from) const = 0;
};

// Returns how much memory the calling thread keeps for matching between searches, in bytes:
// the interpreter's frames PCRE2 holds and the JIT stack reserved. For tests.
std::size_t RetainedMatchMemory();

}  // namespace quivella::regex
