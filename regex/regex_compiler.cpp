// The compiling side of the dialect: a pattern parsed, emitted and compiled by PCRE2 with its
// options, the densely checked twin compiled on first need, and the per-thread cache of
// compiled patterns.
#include "regex/regex_compiler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "regex/regex_emitter.h"
#include "regex/regex_parser.h"
#include "regex/regex_pcre2.h"

namespace quivella::regex {

using internal::AsPcre2;

namespace {

// PCRE2 nests groups recursively when it compiles; the emitter makes at most about three
// PCRE2 groups of each dialect level, so this is well above what kMaxNestingDepth allows. (A
// repeat of an atom that can match empty takes about five, and doubles the pattern's length
// besides; nesting such repeats deeply runs into kMaxEmittedLength first.)
constexpr std::uint32_t kParensNestLimit = 1000;
constexpr int kCachedPatterns = 4;

// Why PCRE2 refused an emitted pattern: its error code and the offset in the emitted pattern.
struct CompileFailure {
  int code = 0;
  PCRE2_SIZE offset = 0;
};

// Compiles an emitted pattern with flags; null with failure set when PCRE2 refuses it.
CompiledPattern::Code CompileEmitted(std::u16string_view emitted, std::uint32_t flags,
                                     CompileFailure& failure) {
  std::unique_ptr<pcre2_compile_context, internal::CompileContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  if (!context) {
    failure.code = PCRE2_ERROR_HEAP_FAILED;
    return nullptr;
  }
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  pcre2_set_parens_nest_limit(context.get(), kParensNestLimit);
  return CompiledPattern::Code(pcre2_compile(AsPcre2(emitted.data()), emitted.size(), flags,
                                             &failure.code, &failure.offset, context.get()));
}

// Returns PCRE2's message for failure, with where in the emitted pattern it arose.
std::string EngineMessage(const CompileFailure& failure) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  const int length = pcre2_get_error_message(failure.code, buffer.data(), buffer.size());
  std::string message;
  for (int i = 0; i < length; ++i) {
    const PCRE2_UCHAR unit = buffer[static_cast<std::size_t>(i)];
    message.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return message + " (PCRE2 error " + std::to_string(failure.code) + ", offset " +
         std::to_string(failure.offset) + " of the emitted pattern)";
}

}  // namespace

void CompiledPattern::CodeDeleter::operator()(pcre2_real_code_16* code) const {
  pcre2_code_free(code);
}

CompiledPattern::CompiledPattern(Parts compiled) : parts(std::move(compiled)) {
  pcre2_pattern_info(parts.code.get(), PCRE2_INFO_CAPTURECOUNT, &captureCount);
}

CompiledPattern::~CompiledPattern() = default;

bool CompiledPattern::StartsAtLineStarts() const {
  std::uint32_t type = 0;
  return pcre2_pattern_info(parts.code.get(), PCRE2_INFO_FIRSTCODETYPE, &type) == 0 && type == 2;
}

const CompiledPattern::DenseCode& CompiledPattern::Dense() const {
  std::call_once(denseOnce, [this] {
    std::uint32_t captures = 0;
    CompileFailure failure;
    Code code = CompileEmitted(parts.denseText, parts.compileFlags, failure);
    if (code && pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &captures) == 0 &&
        captures == captureCount) {
      dense.jit = parts.jitAllowed && pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) == 0;
      dense.code = std::move(code);
    }
  });
  return dense;
}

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
  CompileFailure failure;
  CompiledPattern::Code code =
      CompileEmitted(emitted->text, flags | PCRE2_NO_AUTO_POSSESS, failure);
  if (!code) {
    const int errorCode = failure.code;
    // The dialect was accepted, so only PCRE2's own limits should get here.
    const bool limit =
        errorCode == PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP ||
        errorCode == PCRE2_ERROR_QUERY_BARJX_NEST_TOO_DEEP ||
        errorCode == PCRE2_ERROR_QUANTIFIER_TOO_BIG || errorCode == PCRE2_ERROR_PATTERN_TOO_LARGE ||
        errorCode == PCRE2_ERROR_HEAP_FAILED || errorCode == PCRE2_ERROR_PATTERN_TOO_COMPLICATED ||
        errorCode == PCRE2_ERROR_PATTERN_STRING_TOO_LONG ||
        errorCode == PCRE2_ERROR_TOO_MANY_CAPTURES;
    outcome.error = ParseError{limit ? ErrorCode::kEngineRejected : ErrorCode::kEmitterFault, 0};
    outcome.engineMessage = EngineMessage(failure);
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
      CompiledPattern::Parts{.code = std::move(code),
                             .jit = jit,
                             .groupCount = parsed.groupCount,
                             .emitted = std::move(*emitted),
                             .denseText = std::move(dense->text),
                             .compileFlags = flags,
                             .jitAllowed = jitAllowed,
                             .denseOnly = options.denseOnly});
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
