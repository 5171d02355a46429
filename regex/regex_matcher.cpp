// The PCRE2 side of the dialect: compile options, limits, the find-all loop, the caseless
// back-reference check and the per-thread cache of compiled patterns.
#include "regex/regex_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "regex/regex_case.h"
#include "regex/regex_emitter.h"
#include "regex/regex_parser.h"

namespace quivella::regex {
namespace {

// PCRE2 nests groups recursively when it compiles; the emitter makes at most about three
// PCRE2 groups of each dialect level, so this is well above what kMaxNestingDepth allows. (A
// repeat of an atom that can match empty takes about five, and doubles the pattern's length
// besides; nesting such repeats deeply runs into kMaxEmittedLength first.)
constexpr std::uint32_t kParensNestLimit = 1000;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr int kCachedPatterns = 4;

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

PCRE2_SPTR AsPcre2(const char16_t* units) { return reinterpret_cast<PCRE2_SPTR>(units); }

// Compiles an emitted pattern with flags; null with errorCode set when PCRE2 refuses it.
CompiledPattern::Code CompileEmitted(std::u16string_view emitted, std::uint32_t flags,
                                     int& errorCode) {
  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  if (!context) {
    errorCode = PCRE2_ERROR_HEAP_FAILED;
    return nullptr;
  }
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  pcre2_set_parens_nest_limit(context.get(), kParensNestLimit);
  PCRE2_SIZE errorOffset = 0;
  return CompiledPattern::Code(pcre2_compile(AsPcre2(emitted.data()), emitted.size(), flags,
                                             &errorCode, &errorOffset, context.get()));
}

// Reads a monotonic clock in nanoseconds. The coarse clock costs a memory read, which matters
// because it is read at match attempts; its few milliseconds of resolution are plenty for a
// budget of a second.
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

// Handles the emitter's callouts (regex_emitter.h lists them). Each is also a look at the time
// budget.
int OnCallout(pcre2_callout_block* block, void* data) {
  auto* state = static_cast<SearchState*>(data);
  if (++state->calls % kCalloutsPerClockCheck == 0 && ClockNanoseconds() > state->deadline) {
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

// Counts what PCRE2 allocates through a general context: the match data and the interpreter's
// backtracking frames, which PCRE2 keeps in the match data from one match to the next.
struct CountedBlock {
  std::size_t size;
  std::max_align_t align;  // keeps what follows aligned for any type
};

void* CountedMalloc(PCRE2_SIZE size, void* data) {
  void* raw = std::malloc(sizeof(CountedBlock) + size);
  if (raw == nullptr) {
    return nullptr;
  }
  auto* block = static_cast<CountedBlock*>(raw);
  block->size = size;
  *static_cast<std::size_t*>(data) += size;
  return &block->align;
}

void CountedFree(void* pointer, void* data) {
  if (pointer == nullptr) {
    return;
  }
  auto* block = reinterpret_cast<CountedBlock*>(static_cast<char*>(pointer) -
                                                offsetof(CountedBlock, align));
  *static_cast<std::size_t*>(data) -= block->size;
  std::free(block);
}

// What a thread keeps between searches: a match context with the limits, a small JIT stack,
// and match data large enough for the patterns seen so far. A search that needs more takes it
// for its own length (Search below) and gives it back at its end.
class MatchResources {
 public:
  MatchResources()
      : general_(pcre2_general_context_create(CountedMalloc, CountedFree, &held_)),
        context_(pcre2_match_context_create(nullptr)),
        keptStack_(pcre2_jit_stack_create(kJitStackStart, kKeptJitStackSize, nullptr)) {
    if (context_) {
      pcre2_set_heap_limit(context_.get(), kHeapLimitKiB);
    }
  }
  MatchResources(const MatchResources&) = delete;
  MatchResources& operator=(const MatchResources&) = delete;

  pcre2_match_context* Context() const { return context_.get(); }
  pcre2_jit_stack* KeptStack() const { return keptStack_.get(); }
  bool Usable() const { return general_ && context_; }

  // Returns match data with room for slots start/end pairs; null when out of memory.
  pcre2_match_data* MatchData(std::uint32_t slots) {
    if (!matchData_ || capacity_ < slots) {
      matchData_.reset();
      matchData_.reset(pcre2_match_data_create(slots, general_.get()));
      capacity_ = matchData_ ? slots : 0;
    }
    return matchData_.get();
  }

  // Lets go of the match data when the interpreter's frames in it have grown large.
  void Trim() {
    if (held_ > kKeptHeapBytes) {
      matchData_.reset();
      capacity_ = 0;
    }
  }

  std::size_t Retained() const { return held_ + (keptStack_ ? kKeptJitStackSize : 0); }

 private:
  // The heap a thread keeps between searches: the interpreter's first frames and some room.
  static constexpr std::size_t kKeptHeapBytes = std::size_t{256} << 10;

  std::size_t held_ = 0;  // bytes PCRE2 holds through general_
  std::unique_ptr<pcre2_general_context, GeneralContextDeleter> general_;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context_;
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> keptStack_;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData_;
  std::uint32_t capacity_ = 0;
};

MatchResources& ThreadResources() {
  thread_local MatchResources resources;
  return resources;
}

// Tells whether rc is one of the limits a search can run into.
bool IsLimit(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY ||
         rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_CALLOUT;
}

// One FindAll's use of the thread's resources: the calls into PCRE2 with the right limits and
// stack, and, at the end, the large stack and frames given back.
class Search {
 public:
  Search(MatchResources& resources, std::chrono::steady_clock::duration budget)
      : resources_(resources) {
    state_.deadline = ClockNanoseconds() +
                      std::chrono::duration_cast<std::chrono::nanoseconds>(budget).count();
    if (resources_.Usable()) {
      pcre2_set_callout(resources_.Context(), OnCallout, &state_);
    }
  }
  ~Search() { resources_.Trim(); }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // Runs one pcre2_match from start: with JIT when jit is set, else on the interpreter; the
  // quick try uses the thread's small stack, the full one a large stack of its own.
  int Match(const pcre2_code* code, bool jit, bool quick, std::u16string_view subject,
            PCRE2_SIZE start, pcre2_match_data* data) {
    pcre2_match_context* context = resources_.Context();
    pcre2_set_match_limit(context, quick ? kQuickMatchLimit : kMatchLimit);
    if (jit) {
      pcre2_jit_stack* stack = quick ? resources_.KeptStack() : LargeStack();
      if (stack == nullptr) {
        return PCRE2_ERROR_JIT_STACKLIMIT;
      }
      pcre2_jit_stack_assign(context, nullptr, stack);
    }
    return pcre2_match(code, AsPcre2(subject.data()), subject.size(), start,
                       jit ? 0 : PCRE2_NO_JIT, data, context);
  }

 private:
  pcre2_jit_stack* LargeStack() {
    if (!largeStack_) {
      largeStack_.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackSize, nullptr));
    }
    return largeStack_.get();
  }

  MatchResources& resources_;
  SearchState state_;
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> largeStack_;
};

}  // namespace

void CompiledPattern::CodeDeleter::operator()(pcre2_real_code_16* code) const {
  pcre2_code_free(code);
}

CompiledPattern::CompiledPattern(Code code, bool jit, int groupCount, EmittedPattern emitted,
                                 std::u16string denseText, std::uint32_t compileFlags,
                                 bool jitAllowed, bool denseOnly)
    : code_(std::move(code)),
      jit_(jit),
      groupCount_(groupCount),
      emitted_(std::move(emitted)),
      denseText_(std::move(denseText)),
      compileFlags_(compileFlags),
      jitAllowed_(jitAllowed),
      denseOnly_(denseOnly) {
  pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captureCount_);
}

CompiledPattern::~CompiledPattern() = default;

bool CompiledPattern::StartsAtLineStarts() const {
  std::uint32_t type = 0;
  return pcre2_pattern_info(code_.get(), PCRE2_INFO_FIRSTCODETYPE, &type) == 0 && type == 2;
}

const CompiledPattern::DenseCode& CompiledPattern::Dense() const {
  std::call_once(denseOnce_, [this] {
    std::uint32_t captures = 0;
    int errorCode = 0;
    Code code = CompileEmitted(denseText_, compileFlags_, errorCode);
    if (code && pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures) == 0 &&
        captures == captureCount_) {
      dense_.jit = jitAllowed_ && pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
      dense_.code = std::move(code);
    }
  });
  return dense_;
}

MatchStatus CompiledPattern::FindAll(std::u16string_view subject, bool global, MatchList& out,
                                     std::chrono::steady_clock::duration budget,
                                     const MatchRegions* regions) const {
  out.groupCount_ = groupCount_;
  out.count_ = 0;
  out.offsets_.clear();
  if (subject.size() > kMaxSubjectLength) {
    return MatchStatus::kSubjectTooLong;
  }
  MatchResources& resources = ThreadResources();
  Search search(resources, budget);
  pcre2_match_data* data = resources.MatchData(captureCount_ + 1);
  if (!resources.Usable() || !data) {
    return MatchStatus::kFailed;
  }
  const std::size_t slots = static_cast<std::size_t>(groupCount_) + 1;
  const PCRE2_SIZE length = subject.size();
  PCRE2_SIZE start = 0;
  // Every call first runs quickly (regex_matcher.h, kQuickMatchLimit); once one needs more,
  // the rest of this search runs on the densely checked pattern.
  bool quick = !denseOnly_;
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
      rc = search.Match(code_.get(), jit_, /*quick=*/true, visible, start, data);
      quick = !IsLimit(rc) || rc == PCRE2_ERROR_CALLOUT;
    }
    if (!quick) {
      const DenseCode& dense = Dense();
      const pcre2_code* code = dense.code ? dense.code.get() : code_.get();
      const bool jit = dense.code ? dense.jit : jit_;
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
    if (rc < 0) {
      return IsLimit(rc) ? MatchStatus::kLimitExceeded : MatchStatus::kFailed;
    }
    if (out.offsets_.size() + 2 * slots > kMaxMatchOffsets) {
      return MatchStatus::kLimitExceeded;
    }
    // rc is one more than the highest PCRE2 group that took part; the pairs above it are unset.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    for (std::size_t slot = 0; slot < slots; ++slot) {
      const std::uint32_t group = emitted_.groups.empty() ? 0 : emitted_.groups[slot];
      const bool set = group < static_cast<std::uint32_t>(rc) && ovector[2 * group] != PCRE2_UNSET;
      out.offsets_.push_back(set ? static_cast<std::int32_t>(ovector[2 * group]) : -1);
      out.offsets_.push_back(set ? static_cast<std::int32_t>(ovector[2 * group + 1]) : -1);
    }
    ++out.count_;
    if (!global) {
      break;
    }
    start = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
  }
  return MatchStatus::kOk;
}

std::size_t RetainedMatchMemory() { return ThreadResources().Retained(); }

std::string Pcre2Version() {
  // PCRE2_CONFIG_VERSION gives "10.42 2022-12-11" in code units of the library's width.
  std::array<char16_t, 64> version{};
  if (pcre2_config(PCRE2_CONFIG_VERSION, version.data()) < 0) {
    return {};
  }
  std::string out;
  for (char16_t unit : version) {
    if (unit == u'\0' || unit == u' ') {
      break;
    }
    out.push_back(static_cast<char>(unit));
  }
  return out;
}

CompileOutcome CompilePattern(std::u16string_view pattern, const CompileOptions& options) {
  const ParseOutcome parsed = ParsePattern(pattern);
  if (!parsed.pattern) {
    CompileOutcome outcome;
    outcome.error = parsed.error;
    return outcome;
  }
  return CompileParsed(*parsed.pattern, options);
}

CompileOutcome CompileParsed(const ParsedPattern& parsed, const CompileOptions& options) {
  CompileOutcome outcome;
  EmitOptions emitOptions{options.ignoreCase, options.multiline};
  std::optional<EmittedPattern> emitted = EmitPattern(parsed, emitOptions);
  emitOptions.budgetChecks = BudgetChecks::kDense;
  std::optional<EmittedPattern> dense = EmitPattern(parsed, emitOptions);
  if (!emitted || !dense) {
    outcome.error = ParseError{ErrorCode::kEngineRejected, 0};
    return outcome;
  }
  std::uint32_t flags = PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_UTF | PCRE2_NEVER_BACKSLASH_C;
  if (options.ignoreCase) {
    flags |= PCRE2_CASELESS | PCRE2_UCP;
  }
  // The quick try runs without PCRE2's automatic possessive repeats, so that every unit a
  // repeat scans over is one counted step when the repeat gives it back: the quick limit then
  // bounds its work. The dense pattern keeps them, and with them the match limit's reach.
  int errorCode = 0;
  CompiledPattern::Code code =
      CompileEmitted(emitted->text, flags | PCRE2_NO_AUTO_POSSESS, errorCode);
  if (!code) {
    // The dialect was accepted, so only PCRE2's own limits should get here.
    const bool limit = errorCode == PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP ||
                       errorCode == PCRE2_ERROR_QUERY_BARJX_NEST_TOO_DEEP ||
                       errorCode == PCRE2_ERROR_QUANTIFIER_TOO_BIG ||
                       errorCode == PCRE2_ERROR_PATTERN_TOO_LARGE ||
                       errorCode == PCRE2_ERROR_HEAP_FAILED ||
                       errorCode == PCRE2_ERROR_PATTERN_TOO_COMPLICATED ||
                       errorCode == PCRE2_ERROR_PATTERN_STRING_TOO_LONG ||
                       errorCode == PCRE2_ERROR_TOO_MANY_CAPTURES;
    outcome.error = ParseError{limit ? ErrorCode::kEngineRejected : ErrorCode::kEmitterFault, 0};
    return outcome;
  }
  // PCRE2 10.42's JIT folds caseless back-references by its ASCII tables alone when not in
  // UTF mode (it finds no "\u00E9\u00C9" for (\u00E9)\1), while the interpreter folds by
  // Unicode: such patterns run on the interpreter. So does every pattern when JIT compilation
  // fails for any other reason (no JIT support, no executable memory, a pattern too large for
  // it): the interpreter gives the same answers, slower, and every limit holds there as well.
  const bool jitAllowed = options.jit && !(options.ignoreCase && parsed.hasBackReference);
  const bool jit = jitAllowed && pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
  outcome.pattern = std::make_shared<const CompiledPattern>(
      std::move(code), jit, parsed.groupCount, std::move(*emitted), std::move(dense->text), flags,
      jitAllowed, options.denseOnly);
  return outcome;
}

namespace {

// Returns the cached outcome for (key, built, options), compiling with compile on a miss.
template <typename Compile>
CompileOutcome CompileThroughCache(std::u16string_view key, bool built,
                                   const CompileOptions& options, Compile compile) {
  struct Entry {
    bool used = false;
    bool built = false;
    std::u16string key;
    CompileOptions options;
    CompileOutcome outcome;
  };
  // Most recently used first.
  thread_local std::array<Entry, kCachedPatterns> cache;
  for (std::size_t i = 0; i < cache.size(); ++i) {
    const Entry& entry = cache[i];
    if (entry.used && entry.built == built && entry.options == options && entry.key == key) {
      std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(i),
                  cache.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return cache.front().outcome;
    }
  }
  std::rotate(cache.begin(), cache.end() - 1, cache.end());
  cache.front() = Entry{true, built, std::u16string(key), options, compile()};
  return cache.front().outcome;
}

}  // namespace

CompileOutcome CompileCached(std::u16string_view pattern, const CompileOptions& options) {
  return CompileThroughCache(pattern, /*built=*/false, options,
                             [&] { return CompilePattern(pattern, options); });
}

CompileOutcome CompileCachedBuilt(std::u16string_view key, const ParsedPattern& built,
                                  const CompileOptions& options) {
  return CompileThroughCache(key, /*built=*/true, options,
                             [&] { return CompileParsed(built, options); });
}

}  // namespace quivella::regex
