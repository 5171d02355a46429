// The emitter: syntax tree in, PCRE2 pattern out.
//
// The output is written for PCRE2's 16-bit library compiled with newline LF,
// PCRE2_MATCH_UNSET_BACKREF and PCRE2_NEVER_UTF, plus PCRE2_CASELESS | PCRE2_UCP under
// IgnoreCase (the compiler, regex_compiler.cpp, sets exactly these). Every construct is spelled so
// that no PCRE2 option or default can change its meaning: literals as \x{hhhh}, classes
// member by member, anchors and word boundaries as lookarounds. It fails only when the output
// would grow beyond kMaxEmittedLength: the parser has rejected everything the dialect rejects.
//
// The output calls back into the matcher (PCRE2 callouts) where PCRE2 alone cannot do what the
// dialect says or where a search must be able to stop:
//   (?C255)      at every match attempt: the time budget
//   (?C254)      inside an attempt: the time budget again (see BudgetChecks)
//   (?Cn)        after a caseless back-reference to PCRE2 group n (n < 254), or (?C'rn') for
//                any n: refuses the pairs of units PCRE2 folds and the dialect does not
//   (?C'en')     after an iteration of a repeated atom that can match the empty string: fails
//                the iteration when it ends where PCRE2 group n (an empty group set at its
//                start) begins, that is when it consumed nothing
//   (?C'pn')     at the start of a phase of such a repeat: succeeds only when PCRE2 group n is
//                the capture set last
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "regex/regex_syntax.h"

namespace quivella::regex {

// The callout number at the start of the pattern; see EmitOptions::attemptCallout.
inline constexpr int kAttemptCallout = 255;
// The callout number of a look at the time budget inside an attempt.
inline constexpr int kBudgetCallout = 254;
// The longest output, in UTF-16 units. Repeats of atoms that can match the empty string are
// written twice (see the emitter's file comment), so nesting them doubles the output per
// level; PCRE2 refuses a pattern far smaller than this anyway.
inline constexpr std::size_t kMaxEmittedLength = std::size_t{1} << 22;

// Where the pattern looks at the time budget inside one match attempt.
enum class BudgetChecks : std::uint8_t {
  // Before each lookahead and back-reference, inside long runs of atoms and long forced
  // repeats: the places where one backtracking step can cost more than a few units of work.
  // A query without lookaheads and back-references adds no check to the search pattern, but
  // one in each run of 64 atoms, so this costs the search nothing.
  kSparse,
  // Also at every choice: before and behind each repeat that can vary, before each
  // alternative and each iteration of a repeated group. Slower, but no attempt can run long
  // between two checks, backtracking included; the matcher switches to it for attempts that
  // turn out expensive.
  kDense,
};

struct EmitOptions {
  bool ignoreCase = false;
  bool multiline = false;
  // Starts the pattern with the callout (?C255), which PCRE2 calls once at every position
  // where it tries a match, so the matcher can bound a search over many positions in time.
  // PCRE2 keeps its start-of-match optimisations (first unit, line starts, anchoring) with it.
  bool attemptCallout = true;
  BudgetChecks budgetChecks = BudgetChecks::kSparse;
};

// A translated pattern. The hidden groups the translation adds shift PCRE2's numbering, so the
// groups of the dialect pattern have numbers of their own in PCRE2.
struct EmittedPattern {
  std::u16string text;
  // PCRE2's number of each dialect group: groups[g] for group g, groups[0] is 0.
  std::vector<std::uint32_t> groups;
  bool operator==(const EmittedPattern&) const = default;
};

// Emits the PCRE2 pattern for parsed; nullopt when it would exceed kMaxEmittedLength.
std::optional<EmittedPattern> EmitPattern(const ParsedPattern& parsed, const EmitOptions& options);

// Returns EmitPattern's text alone; empty when the pattern is too long to emit.
std::u16string EmitPcre2(const ParsedPattern& parsed, const EmitOptions& options);

// Tells whether node can match the empty string.
bool CanMatchEmpty(const Node& node);

}  // namespace quivella::regex
