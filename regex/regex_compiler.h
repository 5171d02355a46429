// The compiler: a dialect pattern parsed (regex_parser.h), emitted (regex_emitter.h) and
// compiled by PCRE2's 16-bit library, JIT included, into a CompiledPattern, with a per-thread
// cache of the last few. The compiled pattern's FindAll is the matcher's (regex_matcher.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "regex/regex_emitter.h"
#include "regex/regex_matcher.h"
#include "regex/regex_syntax.h"

struct pcre2_real_code_16;

namespace quivella::regex {

struct CompileOptions {
  bool ignoreCase = false;
  bool multiline = false;
  bool jit = true;  // false runs PCRE2's interpreter only; for tests
  // Runs every call on the densely checked pattern with the full match limit, as the calls
  // after an expensive attempt run; for tests, which hold both forms to the same answers.
  bool denseOnly = false;
  bool operator==(const CompileOptions&) const = default;
};

class CompiledPattern {
 public:
  struct CodeDeleter {
    void operator()(pcre2_real_code_16* code) const;
  };
  using Code = std::unique_ptr<pcre2_real_code_16, CodeDeleter>;

  // What the compiler made of one dialect pattern.
  struct Parts {
    Code code;                       // compiled from emitted, with sparse budget checks
    bool jit = false;                // whether code was compiled to machine code
    int groupCount = 0;              // the dialect's capturing groups
    EmittedPattern emitted;          // the PCRE2 pattern and the dialect's groups in it
    std::u16string denseText;        // the same pattern with dense budget checks
    std::uint32_t compileFlags = 0;  // PCRE2's flags for denseText, compiled on first need
    bool jitAllowed = false;         // whether denseText may be compiled to machine code
    bool denseOnly = false;          // CompileOptions::denseOnly
  };

  explicit CompiledPattern(Parts parts);
  ~CompiledPattern();

  int GroupCount() const { return parts.groupCount; }
  // Whether PCRE2 compiled the pattern to machine code.
  bool UsesJit() const { return parts.jit; }
  // The PCRE2 pattern the dialect pattern became.
  const std::u16string& Emitted() const { return parts.emitted.text; }
  // The same with dense budget checks: what runs the attempts that turn out expensive.
  const std::u16string& EmittedDense() const { return parts.denseText; }
  // Whether PCRE2 tries matches only at line starts (its optimisation for a leading .*).
  bool StartsAtLineStarts() const;

  // Finds the matches of the pattern in subject: every one with global, else the first.
  // Each search resumes where the last match ended, one unit further after an empty match.
  // With regions, only inside them. On any status but kOk, out holds nothing useful. The
  // matcher's (regex_matcher.cpp).
  MatchStatus FindAll(std::u16string_view subject, bool global, MatchList& out,
                      std::chrono::steady_clock::duration budget = kFindAllBudget,
                      const MatchRegions* regions = nullptr) const;

 private:
  struct DenseCode {
    Code code;
    bool jit = false;
  };
  // Returns the densely checked pattern, compiling it on first use; its code is null when
  // PCRE2 refused it (the sparse one then runs with the full limit).
  const DenseCode& Dense() const;

  Parts parts;
  std::uint32_t captureCount = 0;  // PCRE2's groups, hidden ones included
  mutable std::once_flag denseOnce;
  mutable DenseCode dense;
};

struct CompileOutcome {
  std::shared_ptr<const CompiledPattern> pattern;  // null when the pattern was rejected
  ParseError error;                                // why, when it was
  // PCRE2's own message when it refused the emitted pattern (kEngineRejected, kEmitterFault),
  // with the offset in the emitted pattern: the dialect pattern has no position to blame.
  std::string engineMessage;
};

// Parses, emits and compiles pattern.
CompileOutcome CompilePattern(std::u16string_view pattern, const CompileOptions& options);

// Emits and compiles a pattern already parsed, or built as a syntax tree by code.
CompileOutcome CompileParsed(const ParsedPattern& parsed, const CompileOptions& options);

// Returns CompilePattern's result, reusing one of the last few compiled on the calling thread
// when pattern and options are the same.
CompileOutcome CompileCached(std::u16string_view pattern, const CompileOptions& options);

// Returns CompileParsed's result for built, a tree made by code and named by key, reusing one of
// the last few compiled on the calling thread when key and options are the same. Keys live apart
// from the patterns of CompileCached: a key equal to a pattern's text names a different entry.
CompileOutcome CompileCachedBuilt(std::u16string_view key, const ParsedPattern& built,
                                  const CompileOptions& options);

// Returns the version of the PCRE2 library the program runs with, as "major.minor".
std::string Pcre2Version();

}  // namespace quivella::regex
