// Benchmarks the query search's regex path over a bank-sized text: RegexObject::Create plus
// MatchCount, as the search runs it on every keystroke, against a bare PCRE2-JIT loop over the
// same UTF-16 text. The goal is our whole path within twice the bare loop.
//
// The bank is synthetic: 14 MiB of code page 936 lines "question?answer\r\n" of CJK text, a
// few of whose questions hold the two-character key.
//
// The literal benchmarks time the scan under the literal queries and every prefilter over the
// UTF-16 text of the synthetic bank of 1000 copies, against one memchr pass over its bytes: the
// floor of any pass over the bank.
//
// The hostile benchmarks time the worst searches we could construct: each must end within the
// step budget (kSearchSteps), by a match or as a limit, never run on to the clock's backstop.
#include <benchmark/benchmark.h>

// Only the reference loop below uses PCRE2 directly: it is a measuring stick for the
// product's path, not product code.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_banks.h"
#include "platform/cp936.h"
#include "regex/regex_component.h"
#include "regex/regex_literal.h"
#include "regex/regex_literal_scan.h"
#include "regex/regex_matcher.h"
#include "search/query_search.h"
#include "search/regex_object.h"

namespace {

constexpr std::size_t kBankBytes = std::size_t{14} << 20;
constexpr std::u16string_view kKey = u"\u4E2D\u6587";  // 中文
// One question in this many holds the key.
constexpr std::uint32_t kKeyEvery = 1000;

struct Bank {
  quivella::Text text;       // code page 936, as the program holds it
  quivella::Text pattern;    // the search pattern for kKey, code page 936
  std::u16string units;      // text in UTF-16 without a terminator
  std::u16string pattern16;  // the same pattern in UTF-16
};

std::uint32_t Next(std::mt19937& rng) { return static_cast<std::uint32_t>(rng()); }

// Appends count CJK characters that are not the key's.
void AppendCjk(std::u16string& out, std::mt19937& rng, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    char16_t c = static_cast<char16_t>(0x4E00 + Next(rng) % 0x5000);
    if (c == kKey[0] || c == kKey[1]) {
      c = u'\u4E00';
    }
    out.push_back(c);
  }
}

const Bank& GetBank() {
  static const Bank bank = [] {
    Bank b;
    std::mt19937 rng(936);
    std::u16string text;
    // Each CJK character takes two bytes in code page 936.
    while (text.size() * 2 < kBankBytes) {
      AppendCjk(text, rng, 6 + Next(rng) % 20);
      if (Next(rng) % kKeyEvery == 0) {
        text += kKey;
        AppendCjk(text, rng, Next(rng) % 5);
      }
      text += u"?";
      AppendCjk(text, rng, 2 + Next(rng) % 12);
      text += u"\r\n";
    }
    b.text = quivella::FromUtf16Composed(text);
    b.units = std::move(text);
    b.pattern16 = u"(.*" + std::u16string(kKey) + u".*\\?)(.*)\\n";
    b.pattern = quivella::FromUtf16Composed(b.pattern16);
    return b;
  }();
  return bank;
}

// The program's path: conversion (reused for the same text), component, compile (reused for
// the same pattern), search, count.
void BM_RegexObjectSearch(benchmark::State& state) {
  const Bank& bank = GetBank();
  quivella::RegexObject matcher;
  for (auto _ : state) {
    // Not const: Google Benchmark 1.8 and later deprecate DoNotOptimize of a const value.
    bool ok = matcher.Create(bank.pattern, bank.text);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(matcher.MatchCount());
  }
  state.counters["matches"] = matcher.MatchCount();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bank.text.size()));
}
BENCHMARK(BM_RegexObjectSearch)->Unit(benchmark::kMillisecond);

// The component alone over a shared UTF-16 subject: RegexObject's own share is the difference.
void BM_ComponentExecute(benchmark::State& state) {
  const Bank& bank = GetBank();
  const auto subject = std::make_shared<const std::u16string>(bank.units);
  int count = 0;
  for (auto _ : state) {
    quivella::regex::RegExp regExp;
    regExp.SetIgnoreCase(true);
    regExp.SetMultiline(true);
    regExp.SetGlobal(true);
    regExp.SetPattern(bank.pattern16);
    const auto matches = regExp.Execute(subject);
    count = matches ? matches->Count() : -1;
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = count;
}
BENCHMARK(BM_ComponentExecute)->Unit(benchmark::kMillisecond);

// The reference: PCRE2's JIT on the plain pattern with the same options, and the global loop.
void BM_RawPcre2JitLoop(benchmark::State& state) {
  const Bank& bank = GetBank();
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(bank.pattern16.data()), bank.pattern16.size(),
                    PCRE2_CASELESS | PCRE2_UCP | PCRE2_NEVER_UTF, &error, &offset, context);
  if (code == nullptr || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
    state.SkipWithError("PCRE2 compile failed");
    return;
  }
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(bank.units.data());
  const PCRE2_SIZE length = bank.units.size();
  int count = 0;
  for (auto _ : state) {
    count = 0;
    PCRE2_SIZE start = 0;
    while (start <= length && pcre2_jit_match(code, subject, length, start, 0, data, nullptr) > 0) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
      ++count;
      start = ovector[1] == ovector[0] ? ovector[1] + 1 : ovector[1];
    }
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = count;
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  pcre2_compile_context_free(context);
}
BENCHMARK(BM_RawPcre2JitLoop)->Unit(benchmark::kMillisecond);

// The window's whole search for the key, rows included, on the same bank: it runs the pattern
// only over the lines that hold the key, so it takes less than the raw loop over all of them.
void BM_QuerySearchForTheKey(benchmark::State& state) {
  const Bank& bank = GetBank();
  const quivella::Text query = quivella::FromUtf16Composed(kKey);
  quivella::RegexObject matcher;
  quivella::ResultListRows list;
  const quivella::SearchContext context{1, nullptr};  // as the window: a bank version, no memory
  quivella::RunQuerySearch(matcher, bank.text, query, list, context);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quivella::RunQuerySearch(matcher, bank.text, query, list, context));
  }
  state.counters["matches"] = matcher.MatchCount();
}
BENCHMARK(BM_QuerySearchForTheKey)->Unit(benchmark::kMillisecond);

// The UTF-16 text of the synthetic bank of 1000 copies, as the window searches it.
const quivella::Text& LargeBank() {
  static const quivella::Text bank = quivella::bench::SyntheticBank(1000);
  return bank;
}

const std::u16string& LargeBankUnits() {
  static const std::u16string units = quivella::ToUtf16Unterminated(LargeBank());
  return units;
}

// The floor: one memchr pass over the bank's bytes for a byte it does not hold.
void BM_MemchrOverBankBytes(benchmark::State& state) {
  const quivella::Text& bank = LargeBank();
  for (auto _ : state) {
    const void* found = std::memchr(bank.data(), '\x01', bank.size());
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bank.size()));
}
BENCHMARK(BM_MemchrOverBankBytes)->Unit(benchmark::kMicrosecond);

struct LiteralCase {
  const char* name;
  quivella::regex::Literal literal;
};

const std::vector<LiteralCase>& LiteralCases() {
  static const std::vector<LiteralCase> cases = {
      {"absent_unit", {{{u'\x01'}}}},
      {"de_312k_hits", {{{u'\u7684'}}}},                   // 的
      {"zhongguo_5k_hits", {{{u'\u4E2D'}, {u'\u56FD'}}}},  // 中国
      {"zzzz_caseless", {{{u'Z', u'z'}, {u'Z', u'z'}, {u'Z', u'z'}, {u'Z', u'z'}}}},
  };
  return cases;
}

// Every occurrence of a literal over the bank, the search restarted just after each hit, on each
// instruction set the literal search has (the last one the machine runs is FindLiteral's).
void BM_FindLiteral(benchmark::State& state) {
  const LiteralCase& c = LiteralCases()[static_cast<std::size_t>(state.range(0))];
  const auto path = static_cast<quivella::regex::ScanPath>(state.range(1));
  constexpr const char* kPaths[] = {"scalar", "sse2", "avx2"};
  state.SetLabel(std::string(c.name) + "/" + kPaths[state.range(1)]);
  if (!quivella::regex::CanScanOn(path)) {
    state.SkipWithError("this processor lacks the instruction set");
    return;
  }
  const std::u16string_view units = LargeBankUnits();
  std::int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (std::size_t at = quivella::regex::FindLiteralOn(path, units, c.literal, 0);
         at != std::u16string_view::npos;
         at = quivella::regex::FindLiteralOn(path, units, c.literal, at + 1)) {
      ++hits;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(units.size() * sizeof(char16_t)));
}
BENCHMARK(BM_FindLiteral)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

std::string Times(std::string_view unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += unit;
  }
  return out;
}

// A typed query that makes the window's search as slow as we could, and the bank it runs over.
// The search pattern is written out as the window builds it around the query: the query in a
// group of its own inside the question group, its back-references numbered on from 2.
struct HostileQuery {
  const char* name;
  std::string query;  // code page 936
  const char* bank;   // a delivered bank, or nullptr for the synthetic one of 1000 copies
};

const std::vector<HostileQuery>& HostileQueries() {
  static const std::vector<HostileQuery> queries = {
      // Too large for the JIT: runs on the interpreter, one long attempt per line.
      {"dot_star_x5000", Times(".*", 5000), "sjqy.txt"},
      // A caseless back-reference runs on the interpreter.
      {"caseless_reference_dot_star_x150", "()\\2" + Times(".*", 150), "kjxs.txt"},
      // A class that takes line feeds scans the rest of the bank at every choice of the loop.
      {"loop_then_class_across_lines", "(?:.|.)*[^z]*[z]", "kjxs.txt"},
      {"loop_then_lookahead_across_lines", "(?:.|.)*(?=[^z]*z)", "kjxs.txt"},
      {"dot_star_x4_on_large_bank", ".*.*.*.*[!]", nullptr},
      {"class_across_lines_on_large_bank", "[^\xD6\xD0]+\xCE\xC4", nullptr},
  };
  return queries;
}

void BM_HostileQuery(benchmark::State& state) {
  const HostileQuery& hostile = HostileQueries()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(hostile.name);
  static const quivella::Text large = quivella::bench::SyntheticBank(1000);
  const quivella::Text bank = hostile.bank ? quivella::bench::ReadResource(hostile.bank) : large;
  const quivella::Text pattern = "(.*(?:" + hostile.query + ").*\\?)(.*)\\n";
  quivella::RegexObject matcher;
  bool valid = false;
  for (auto _ : state) {
    valid = matcher.Create(pattern, bank);
    benchmark::DoNotOptimize(valid);
  }
  state.counters["matches"] = valid ? matcher.MatchCount() : -1;  // -1: ended as a limit
}
BENCHMARK(BM_HostileQuery)->DenseRange(0, 5)->Iterations(2)->Unit(benchmark::kMillisecond);

// Hostile patterns through the component, over subjects of two million units.
void BM_HostileExecute(benchmark::State& state) {
  struct Case {
    const char* name;
    std::u16string_view pattern;
    std::u16string_view unit;
    bool ignoreCase;
  };
  static constexpr Case kCases[] = {
      {"caseless_reference_then_loop", u"(x)?\\1(?:a|b)*c", u"ab", true},
      {"loop_of_lookahead_scans", u"(?:(?=[^!]*z)a|b)*c", u"ab", false},
      {"deep_alternation_loop", u"(?:a|a)*!", u"aa", false},
  };
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  std::u16string subject;
  for (int i = 0; i < 1'000'000; ++i) {
    subject += c.unit;
  }
  const auto shared = std::make_shared<const std::u16string>(std::move(subject));
  quivella::regex::RegExp regExp;
  regExp.SetIgnoreCase(c.ignoreCase);
  regExp.SetGlobal(true);
  regExp.SetPattern(std::u16string(c.pattern));
  int count = 0;
  for (auto _ : state) {
    const auto matches = regExp.Execute(shared);
    count = matches ? matches->Count() : -1;
  }
  state.counters["matches"] = count;  // -1: ended as a limit
  state.counters["kept_KiB"] = static_cast<double>(quivella::regex::RetainedMatchMemory()) / 1024.0;
}
BENCHMARK(BM_HostileExecute)->DenseRange(0, 2)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
