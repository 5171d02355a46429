// Required literals of patterns, the line-feed test, and the literal search on every instruction
// set the machine has against a plain one.
#include "regex/regex_literal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "regex/regex_literal_scan.h"
#include "regex/regex_parser.h"
#include "tests/regex/regex_test_util.h"

namespace quivella::regex {

// Names a path in the tests' names and messages.
const char* PathName(ScanPath path) {
  constexpr const char* kNames[] = {"Scalar", "Sse2", "Avx2"};
  return kNames[static_cast<int>(path)];
}

void PrintTo(ScanPath path, std::ostream* out) { *out << PathName(path); }

namespace {

using testing::Utf8;

// Writes a literal as its positions, a position of several units as [..].
std::u16string Show(const std::optional<Literal>& literal) {
  if (!literal) {
    return u"(none)";
  }
  std::u16string out;
  for (const UnitClass& position : literal->positions) {
    if (position.size() == 1) {
      out += position.front();
    } else {
      out += u'[';
      out.append(position.begin(), position.end());
      out += u']';
    }
  }
  return out;
}

TEST(RequiredLiteral, Table) {
  struct Case {
    std::u16string_view pattern;
    bool ignoreCase;
    std::u16string_view literal;
  };
  const Case cases[] = {
      {u"", true, u"(none)"},
      {u"\u4e2d\u56fd", true, u"\u4e2d\u56fd"},
      {u"ab", false, u"ab"},
      {u"ab", true, u"[Aa][Bb]"},
      {u"k", true, u"[Kk]"},                 // the dialect does not take the Kelvin sign
      {u"\u00e9", true, u"[\u00c9\u00e9]"},  // asked of the matcher
      {u"1+2", true, u"1"},                  // equal length: the first run
      {u"[0-9]+.*\u5e74", true, u"\u5e74"},
      {u"a.bcd", false, u"bcd"},
      {u"a\\bb(?=x)c^", false, u"abc"},  // zero-width items keep the units adjacent
      {u"(ab)c", false, u"abc"},
      {u"(?:ab){3}", false, u"ababab"},
      {u"(?:ab){2,5}x", false, u"abab"},
      {u"x?yz", false, u"yz"},
      {u"a|b", false, u"(none)"},
      {u"(a)\\1", false, u"a"},
      {u"a*", false, u"(none)"},
      {u"(?:a){0}b", false, u"b"},
      {u"[a]", false, u"(none)"},
  };
  for (const Case& c : cases) {
    const ParseOutcome parsed = ParsePattern(c.pattern);
    ASSERT_TRUE(parsed.pattern) << Utf8(c.pattern);
    EXPECT_EQ(Show(RequiredLiteral(parsed.pattern->root, c.ignoreCase)), c.literal)
        << Utf8(c.pattern);
  }
}

TEST(RequiredLiteral, LiesInsideEveryMatch) {
  // The prefilter runs a pattern only where its literal stands: every match must hold the
  // literal within its own units, whatever lookaheads and alternatives around it took part.
  const std::u16string_view patterns[] = {
      u"(?=ab)abc",       u"a(?=b)bc",        u"(?:x(?!y)|z)abc", u"(?:ab|cd)ef",
      u"(x|y)abc(d|e)",   u"ab(?=[cd])[cd]e", u"(?=.*z)\\w*abc",  u"(ab|ab(?=c))cd",
      u"(?:a|b)+cd(?!e)", u"(?=abc)a",        u"(?:(?=k)k|x)abc", u"\\b(?:xy|xz)\\w?[Aa]BC",
  };
  const std::u16string subject =
      u"abcde abce xabc zabc yabcd abcef cdef abcdf aacd acde zz abc\n"
      u"xyABC xzabc KABC kAbC abce abd bacdf";
  for (const bool ignoreCase : {false, true}) {
    for (const std::u16string_view pattern : patterns) {
      const ParseOutcome parsed = ParsePattern(pattern);
      ASSERT_TRUE(parsed.pattern) << Utf8(pattern);
      const std::optional<Literal> literal = RequiredLiteral(parsed.pattern->root, ignoreCase);
      ASSERT_TRUE(literal) << Utf8(pattern);
      const CompileOutcome compiled = CompilePattern(pattern, {ignoreCase, false});
      ASSERT_TRUE(compiled.pattern) << Utf8(pattern);
      MatchList matches;
      ASSERT_EQ(compiled.pattern->FindAll(subject, true, matches), MatchStatus::kOk);
      EXPECT_GT(matches.Count(), 0) << Utf8(pattern);  // the table must test something
      for (int i = 0; i < matches.Count(); ++i) {
        const std::u16string_view match = std::u16string_view(subject).substr(
            static_cast<std::size_t>(matches.Start(i, 0)),
            static_cast<std::size_t>(matches.End(i, 0) - matches.Start(i, 0)));
        EXPECT_NE(FindLiteral(match, *literal, 0), std::u16string_view::npos)
            << Utf8(pattern) << " in " << Utf8(match) << ", literal " << Utf8(Show(literal));
      }
    }
  }
}

TEST(CanMatchLineFeed, Table) {
  struct Case {
    std::u16string_view pattern;
    bool crosses;
  };
  // \S is not white space, so it never takes a line feed; [^\n] never does either.
  const Case cases[] = {
      {u"abc", false},  {u".*x", false},      {u"[a-z]\\d\\w", false}, {u"^a$\\b", false},
      {u"\\S", false},  {u"[^\\n]", false},   {u"\\n", true},          {u"\\x0a", true},
      {u"\\s", true},   {u"\\D", true},       {u"\\W", true},          {u"[^a]", true},
      {u"[\\s]", true}, {u"(?=a[^b])", true}, {u"(a|\\n)+", true},     {u"[\\n-z]", true},
  };
  for (const Case& c : cases) {
    const ParseOutcome parsed = ParsePattern(c.pattern);
    ASSERT_TRUE(parsed.pattern) << Utf8(c.pattern);
    EXPECT_EQ(CanMatchLineFeed(parsed.pattern->root), c.crosses) << Utf8(c.pattern);
  }
}

// Returns where literal first stands in units at or after from, one place at a time.
std::size_t PlainFind(std::u16string_view units, const Literal& literal, std::size_t from) {
  for (std::size_t at = from; at + literal.positions.size() <= units.size(); ++at) {
    bool all = true;
    for (std::size_t k = 0; k < literal.positions.size() && all; ++k) {
      const UnitClass& p = literal.positions[k];
      all = std::find(p.begin(), p.end(), units[at + k]) != p.end();
    }
    if (all) {
      return at;
    }
  }
  return std::u16string_view::npos;
}

// Literals for every way of anchoring the search.
const std::vector<Literal>& Needles() {
  static const std::vector<Literal> needles = {
      {{{u'\u4e2d'}}},                           // one unit: the anchor is the whole literal
      {{{u'\u4e2d'}, {u'\u56fd'}}},              // two: the same
      {{{u'A', u'a'}}},                          // a caseless letter: its cases differ in one bit
      {{{u'A', u'a'}, {u'B', u'b'}}},            // two caseless positions
      {{{u'a', u'\u4e2d'}, {u'B', u'\u56fd'}}},  // two units that differ in more bits
      {{{u'A', u'a'}, {u'B', u'b'}, {u'\u4e2d'}}},  // the rarest last: paired with the one before
      {{{u'a'}, {u'?'}, {u'\n'}}},
      {{{u'a', u'b', u'\u4e2d'}, {u'A', u'B', u'?', u'\u56fd'}, {u'b'}}},  // three and four units
      {{{u'A', u'B', u'a', u'b', u'?'}, {u'\u56fd'}}},          // a position too wide to anchor on
      {{{u'\u56fd'}, {u'A', u'B', u'a', u'b', u'?'}, {u'a'}}},  // the rarest before a wide one
      {{{u'A', u'B', u'a', u'b', u'?'}, {u'A', u'B', u'a', u'b', u'\n'}}},  // nothing to anchor on
      {{{u'A', u'a'}, {u'B', u'b'}, {u'A', u'a'}, {u'B', u'b'}, {u'A', u'a'}}},
  };
  return needles;
}

// Each way of scanning the machine has, not only the one FindLiteral picks, finds exactly what a
// place-by-place search finds.
class LiteralScan : public ::testing::TestWithParam<ScanPath> {
 protected:
  void SetUp() override {
    if (!CanScanOn(GetParam())) {
      GTEST_SKIP() << "this processor lacks the instruction set";
    }
  }
};

std::string TestName(const ::testing::TestParamInfo<ScanPath>& param) {
  return PathName(param.param);
}

INSTANTIATE_TEST_SUITE_P(Paths, LiteralScan,
                         ::testing::Values(ScanPath::kScalar, ScanPath::kSse2, ScanPath::kAvx2),
                         TestName);

// Dense hits and near misses, from every start.
TEST_P(LiteralScan, AgreesWithAPlainSearch) {
  std::mt19937 rng(418);
  const std::u16string alphabet = u"abAB\u4e2d\u56fd\n?";
  std::u16string units(3001, u' ');
  for (char16_t& u : units) {
    u = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
  }
  for (const Literal& literal : Needles()) {
    // The plain search from every start, from the end backwards.
    std::vector<std::size_t> expected(units.size() + 2, std::u16string_view::npos);
    for (std::size_t from = units.size() + 1; from-- > 0;) {
      expected[from] = PlainFind(units, literal, from) == from ? from : expected[from + 1];
    }
    for (std::size_t from = 0; from <= units.size() + 1; ++from) {
      ASSERT_EQ(FindLiteralOn(GetParam(), units, literal, from), expected[from])
          << "from " << from << ", needle " << &literal - Needles().data();
    }
  }
}

// One hit at every place: in subjects of every length up to well past a step of four vectors of
// the widest path (the tails and the single vectors), and in a long subject starting at several
// offsets into a cache line (the steps, which go on from the start of a line).
TEST_P(LiteralScan, FindsALoneHitAnywhere) {
  struct Subject {
    std::size_t size;
    std::size_t shift;  // units before the subject in its buffer
  };
  std::vector<Subject> subjects;
  for (std::size_t size = 0; size <= 200; ++size) {
    subjects.push_back({size, 0});
  }
  for (const std::size_t shift : std::initializer_list<std::size_t>{0, 1, 5, 31}) {
    subjects.push_back({1000, shift});
  }
  for (const Literal& literal : Needles()) {
    const std::size_t length = literal.positions.size();
    for (const Subject& subject : subjects) {
      std::u16string buffer(subject.shift + subject.size, u'x');
      const std::u16string_view units = std::u16string_view(buffer).substr(subject.shift);
      for (std::size_t place = 0; place + length <= subject.size; ++place) {
        for (std::size_t k = 0; k < length; ++k) {
          buffer[subject.shift + place + k] = literal.positions[k].back();
        }
        const auto trace = [&] {
          return "size " + std::to_string(subject.size) + ", shift " +
                 std::to_string(subject.shift) + ", place " + std::to_string(place) + ", needle " +
                 std::to_string(&literal - Needles().data());
        };
        for (const std::size_t from : {std::size_t{0}, place / 2, place}) {
          ASSERT_EQ(FindLiteralOn(GetParam(), units, literal, from), place) << trace();
        }
        ASSERT_EQ(FindLiteralOn(GetParam(), units, literal, place + 1), std::u16string_view::npos)
            << trace();
        buffer.replace(subject.shift + place, length, length, u'x');
      }
      ASSERT_EQ(FindLiteralOn(GetParam(), units, literal, 0), std::u16string_view::npos);
    }
  }
}

// Batches of every size, from several starts, hand back every place a plain search finds, each
// once and in order: across the steps that go back over places already visited, and when a batch
// fills in the middle of a step.
TEST_P(LiteralScan, BatchesHoldEveryPlace) {
  std::mt19937 rng(1217);
  const std::u16string alphabet = u"abAB\u4e2d\u56fd\n?";
  // Runs where one-unit needles stand at every place, so that batches fill within a step, then
  // scattered hits.
  std::u16string units = std::u16string(300, u'a') + std::u16string(300, u'\u4e2d');
  for (std::size_t k = 0; k < 2000; ++k) {
    units += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
  }
  std::vector<std::size_t> buffer(600);
  for (const Literal& literal : Needles()) {
    for (const std::size_t from :
         {std::size_t{0}, std::size_t{3}, std::size_t{77}, std::size_t{301}, units.size()}) {
      std::vector<std::size_t> expected;
      for (std::size_t at = PlainFind(units, literal, from); at != std::u16string_view::npos;
           at = PlainFind(units, literal, at + 1)) {
        expected.push_back(at);
      }
      for (const std::size_t size : {1U, 7U, 64U, 65U, 97U, 600U}) {
        std::vector<std::size_t> found;
        for (std::size_t next = from; next != std::u16string_view::npos;) {
          const LiteralFinder::Batch batch =
              FindManyOn(GetParam(), units, literal, next, std::span(buffer).first(size));
          ASSERT_LE(batch.count, size);
          // Every batch moves on: it holds a place, and goes on after it, or ends the scan.
          ASSERT_TRUE(batch.count > 0 || batch.next == std::u16string_view::npos);
          found.insert(found.end(), buffer.begin(),
                       buffer.begin() + static_cast<std::ptrdiff_t>(batch.count));
          if (batch.count > 0) {
            ASSERT_GT(batch.next, found.back());
          }
          next = batch.next;
        }
        ASSERT_EQ(found, expected) << "needle " << &literal - Needles().data() << ", from " << from
                                   << ", batches of " << size;
      }
    }
  }
}

TEST_P(LiteralScan, FindsNothingWhereTheLiteralCannotFit) {
  const Literal abc{{{u'a'}, {u'b'}, {u'c'}}};
  EXPECT_EQ(FindLiteralOn(GetParam(), u"ab", abc, 0), std::u16string_view::npos);
  EXPECT_EQ(FindLiteralOn(GetParam(), u"", abc, 0), std::u16string_view::npos);
  EXPECT_EQ(FindLiteralOn(GetParam(), u"abc", abc, 1), std::u16string_view::npos);
  EXPECT_EQ(FindLiteralOn(GetParam(), u"abc", abc, std::u16string_view::npos),
            std::u16string_view::npos);
  EXPECT_EQ(FindLiteralOn(GetParam(), u"abc", Literal{}, 0), std::u16string_view::npos);
}

TEST(FindLiteral, ScansOnTheWidestPathTheMachineHas) {
  EXPECT_TRUE(CanScanOn(BestScanPath()));
  for (const ScanPath path : {ScanPath::kScalar, ScanPath::kSse2, ScanPath::kAvx2}) {
    if (CanScanOn(path)) {
      EXPECT_GE(BestScanPath(), path) << PathName(path);
    }
  }
  EXPECT_EQ(FindLiteral(u"xxab", Literal{{{u'a'}, {u'b'}}}, 1), 2U);
}

// A literal set out once finds what FindLiteral finds, from every start, searched again and again
// over the same subject; one that cannot fit finds nothing.
TEST(LiteralFinder, AgreesWithFindLiteral) {
  const std::u16string units = u"ab\u4e2d\u56fd?AB\nb\u4e2da\u56fd\u4e2d\u56fd\nBa?";
  for (const Literal& literal : Needles()) {
    const LiteralFinder finder(units, literal);
    for (std::size_t from = 0; from <= units.size() + 1; ++from) {
      ASSERT_EQ(finder.Find(from), FindLiteral(units, literal, from))
          << "from " << from << ", needle " << &literal - Needles().data();
    }
  }
  EXPECT_EQ(LiteralFinder(u"ab", Literal{{{u'a'}, {u'b'}, {u'c'}}}).Find(0),
            std::u16string_view::npos);
  EXPECT_EQ(LiteralFinder(u"ab", Literal{}).Find(0), std::u16string_view::npos);
}

}  // namespace
}  // namespace quivella::regex
