// The matching side of the dialect: the find-all loop of a compiled pattern, the calls into
// PCRE2 with their limits and stacks, and the callouts (the time budget, the caseless
// back-reference check and the checks of empty iterations).
#include "regex/regex_matcher.h"

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include "regex/regex_case.h"
#include "regex/regex_compiler.h"
#include "regex/regex_emitter.h"
#include "regex/regex_pcre2.h"

namespace quivella::regex {

using internal::AsPcre2;
using internal::JitStackDeleter;
using internal::MatchResources;

namespace {

// Reads a monotonic clock in nanoseconds. The coarse clock costs a memory read, which matters
// because it is read at match attempts; its few milliseconds of resolution are plenty for a
// backstop of seconds.
std::int64_t ClockNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
#endif
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The state of one FindAll that its callouts see.
struct SearchState {
  std::int64_t deadline = 0;  // ClockNanoseconds() after which the search gives up
  std::uint32_t calls = 0;
  std::uint64_t steps = 0;  // the steps counted so far, up to kSearchSteps
  // What the attempt callout and every other callout count, for the pattern now running.
  std::uint64_t attemptSteps = 0;
  std::uint64_t checkSteps = 0;
  bool quick = false;  // whether the quick try is running
  // Set when a quick attempt would take the steps past half the budget: the search goes on from
  // spentAt on the densely checked pattern, whose callouts count what its attempts take, mostly
  // far less, and which has the other half.
  bool quickSpent = false;
  std::size_t spentAt = 0;
};

// How many callouts pass between two looks at the clock. The emitter places them so that
// little work happens between two of them (regex_emitter.h); the coarse clock is cheap, but
// not free at every match attempt of a fast search.
constexpr std::uint32_t kCalloutsPerClockCheck = 16;

// Refuses a caseless back-reference that PCRE2 accepted for a pair of units the dialect does
// not fold together. group is the PCRE2 group; the reference has just matched, ending at the
// current position, with the group's length (PCRE2 compares unit by unit).
int CheckBackReference(const pcre2_callout_block& block, std::uint32_t group) {
  if (group >= block.capture_top) {
    return 0;  // unset: it matched the empty string
  }
  const PCRE2_SIZE start = block.offset_vector[2 * group];
  const PCRE2_SIZE end = block.offset_vector[2 * group + 1];
  if (start == PCRE2_UNSET || end < start) {
    return 0;
  }
  const PCRE2_SIZE length = end - start;
  if (block.current_position < length) {
    return 0;
  }
  const PCRE2_SPTR subject = block.subject;
  const PCRE2_SIZE copy = block.current_position - length;
  for (PCRE2_SIZE i = 0; i < length; ++i) {
    const auto a = static_cast<char16_t>(subject[start + i]);
    const auto b = static_cast<char16_t>(subject[copy + i]);
    if (a == b || (!FoldsDifferently(a) && !FoldsDifferently(b))) {
      continue;
    }
    bool same = false;
    for (char16_t member : DialectCaseClass(a)) {
      same = same || member == b;
    }
    if (!same) {
      return 1;  // fail here and backtrack
    }
  }
  return 0;
}

// Fails an iteration that ends where the empty group it set at its start begins: one that
// consumed nothing.
int CheckIterationConsumed(const pcre2_callout_block& block, std::uint32_t group) {
  if (group >= block.capture_top) {
    return 0;
  }
  const PCRE2_SIZE start = block.offset_vector[2 * group];
  return start != PCRE2_UNSET && start == block.current_position ? 1 : 0;
}

// Handles the emitter's callouts (regex_emitter.h lists them). Each also counts its steps
// against the step budget, and now and then looks at the clock.
int OnCallout(pcre2_callout_block* block, void* data) {
  auto* state = static_cast<SearchState*>(data);
  const bool attempt = block->callout_string == nullptr && block->callout_number == kAttemptCallout;
  if (attempt && state->quick && state->steps + state->attemptSteps > kSearchSteps / 2) {
    state->quickSpent = true;
    state->spentAt = block->start_match;
    return PCRE2_ERROR_CALLOUT;
  }
  state->steps += attempt ? state->attemptSteps : state->checkSteps;
  if (state->steps > kSearchSteps ||
      (++state->calls % kCalloutsPerClockCheck == 0 && ClockNanoseconds() > state->deadline)) {
    return PCRE2_ERROR_CALLOUT;  // abandons the whole call
  }
  if (block->callout_string == nullptr) {
    const std::uint32_t number = block->callout_number;
    if (number == kAttemptCallout || number == kBudgetCallout) {
      return 0;
    }
    return CheckBackReference(*block, number);
  }
  // A string callout: a kind letter and a PCRE2 group number.
  std::uint32_t group = 0;
  for (PCRE2_SIZE i = 1; i < block->callout_string_length; ++i) {
    group = group * 10 + static_cast<std::uint32_t>(block->callout_string[i] - u'0');
  }
  switch (block->callout_string[0]) {
    case u'e':
      return CheckIterationConsumed(*block, group);
    case u'p':
      return block->capture_last == group ? 0 : 1;
    case u'r':
      return CheckBackReference(*block, group);
    default:
      return 0;
  }
}

// Tells whether rc is one of the limits a search can run into.
bool IsLimit(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT ||
         rc == PCRE2_ERROR_CALLOUT;
}

// One FindAll's use of the thread's resources: the calls into PCRE2 with the right limits and
// stack, and, at the end, the large stack and frames given back.
class Search {
 public:
  Search(MatchResources& threadResources, std::chrono::steady_clock::duration budget)
      : resources(threadResources) {
    state.deadline =
        ClockNanoseconds() + std::chrono::duration_cast<std::chrono::nanoseconds>(budget).count();
    if (resources.Usable()) {
      pcre2_set_callout(resources.Context(), OnCallout, &state);
    }
  }
  ~Search() { resources.Trim(); }
  // Where a quick try that no longer fit the budget left off; nothing otherwise.
  std::optional<std::size_t> QuickSpentAt() const {
    return state.quickSpent ? std::optional<std::size_t>(state.spentAt) : std::nullopt;
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Runs one pcre2_match from start: with JIT when jit is set, else on the interpreter; the
  // quick try uses the thread's small stack, the full one a large stack of its own.
  int Match(const pcre2_code* code, bool jit, bool quick, std::u16string_view subject,
            PCRE2_SIZE start, pcre2_match_data* data) {
    pcre2_match_context* context = resources.Context();
    pcre2_set_match_limit(context, quick ? kQuickMatchLimit : kMatchLimit);
    // A quick attempt may take all the steps its limit allows between two callouts; the densely
    // checked pattern makes a callout at every choice, so its callouts count its steps.
    const std::uint64_t engine = jit ? 1 : kInterpreterStepCost;
    state.attemptSteps = quick ? engine * kQuickMatchLimit : kStepsPerCheck;
    state.checkSteps = quick ? 0 : kStepsPerCheck;
    state.quick = quick;
    if (jit) {
      pcre2_jit_stack* stack = quick ? resources.KeptStack() : LargeStack();
      if (stack == nullptr) {
        return PCRE2_ERROR_JIT_STACKLIMIT;
      }
      pcre2_jit_stack_assign(context, nullptr, stack);
    }
    return pcre2_match(code, AsPcre2(subject.data()), subject.size(), start, jit ? 0 : PCRE2_NO_JIT,
                       data, context);
  }

 private:
  pcre2_jit_stack* LargeStack() {
    if (!largeStack) {
      largeStack.reset(pcre2_jit_stack_create(internal::kJitStackStart, kJitStackSize, nullptr));
    }
    return largeStack.get();
  }

  MatchResources& resources;
  SearchState state;
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> largeStack;
};

}  // namespace

MatchStatus CompiledPattern::FindAll(std::u16string_view subject, bool global, MatchList& out,
                                     std::chrono::steady_clock::duration budget,
                                     const MatchRegions* regions) const {
  out.groupCount = parts.groupCount;
  out.count = 0;
  out.offsets.clear();
  if (subject.size() > kMaxSubjectLength) {
    return MatchStatus::kSubjectTooLong;
  }
  MatchResources& resources = internal::ThreadResources();
  Search search(resources, budget);
  pcre2_match_data* data = resources.MatchData(captureCount + 1);
  if (!resources.Usable() || !data) {
    return MatchStatus::kFailed;
  }
  const std::size_t slots = static_cast<std::size_t>(parts.groupCount) + 1;
  const PCRE2_SIZE length = subject.size();
  PCRE2_SIZE start = 0;
  // Every call first runs quickly (regex_matcher.h, kQuickMatchLimit); once one needs more,
  // the rest of this search runs on the densely checked pattern.
  bool quick = !parts.denseOnly;
  while (start <= length) {
    // The subject as this call sees it: all of it, or up to the end of the next region.
    std::u16string_view visible = subject;
    if (regions != nullptr) {
      const std::optional<MatchRegions::Region> region = regions->Next(subject, start);
      if (!region || region->begin > length) {
        break;
      }
      start = region->begin;
      visible = subject.substr(0, std::max(region->begin, std::min(region->end, length)));
    }
    int rc = 0;
    if (quick) {
      rc = search.Match(parts.code.get(), parts.jit, /*quick=*/true, visible, start, data);
      const std::optional<std::size_t> spentAt = search.QuickSpentAt();
      if (rc == PCRE2_ERROR_CALLOUT && spentAt) {
        start = *spentAt;  // the attempts before it found nothing
        quick = false;
      } else {
        quick = !IsLimit(rc) || rc == PCRE2_ERROR_CALLOUT;
      }
    }
    if (!quick) {
      const DenseCode& checked = Dense();
      const pcre2_code* code = checked.code ? checked.code.get() : parts.code.get();
      const bool jit = checked.code ? checked.jit : parts.jit;
      rc = search.Match(code, jit, /*quick=*/false, visible, start, data);
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        rc = search.Match(code, /*jit=*/false, /*quick=*/false, visible, start, data);
      }
    }
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (regions != nullptr && visible.size() < length) {
        start = visible.size();  // nothing in this region: on to the next
        continue;
      }
      break;
    }
    if (rc == PCRE2_ERROR_NOMEMORY) {
      // An allocation inside PCRE2 failed below the heap limit: memory ran out, as a failed
      // operator new would find it, and not a limit of the search.
      if (const std::new_handler handler = std::get_new_handler()) {
        handler();
      }
      throw std::bad_alloc();
    }
    if (rc < 0) {
      return IsLimit(rc) ? MatchStatus::kLimitExceeded : MatchStatus::kFailed;
    }
    if (out.offsets.size() + 2 * slots > kMaxMatchOffsets) {
      return MatchStatus::kLimitExceeded;
    }
    // rc is one more than the highest PCRE2 group that took part; the pairs above it are unset.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    for (std::size_t slot = 0; slot < slots; ++slot) {
      const std::uint32_t group = parts.emitted.groups.empty() ? 0 : parts.emitted.groups[slot];
      const bool set = group < static_cast<std::uint32_t>(rc) && ovector[2 * group] != PCRE2_UNSET;
      out.offsets.push_back(set ? static_cast<std::int32_t>(ovector[2 * group]) : -1);
      out.offsets.push_back(set ? static_cast<std::int32_t>(ovector[2 * group + 1]) : -1);
    }
    ++out.count;
    if (!global) {
      break;
    }
    start = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
  }
  return MatchStatus::kOk;
}

std::size_t RetainedMatchMemory() { return internal::ThreadResources().Retained(); }

}  // namespace quivella::regex
