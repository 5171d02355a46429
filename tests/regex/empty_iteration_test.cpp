// The dialect's rule for an iteration that matches nothing: once a repeated atom has met its
// minimum count, a further iteration that consumes nothing fails, and the engine backtracks
// into the atom or ends the repetition with the captures of the last iteration that consumed.
// Each table is one construct, run on every engine (regex_test_util.h); the expected
// answers follow the rule step by step (PCRE2 alone accepts one empty iteration instead).
#include <gtest/gtest.h>

#include <string>

#include "regex/regex_compiler.h"
#include "regex/regex_component.h"
#include "regex_test_util.h"

namespace quivella::regex {
namespace {

using testing::Utf8;

struct Case {
  std::u16string_view pattern;
  std::u16string_view subject;
  std::u16string_view expected;  // Describe()'s form, all matches (Global)
};

// clang-format off
constexpr Case kRuleExamples[] = {
    {u"(a?b?\?)*", u"ab", u"0:ab(b) 2:(\u2205)"},
    {u"(.?\?)+", u"bb\u4E2D", u"0:bb\u4E2D(\u4E2D) 3:()"},
    {u"(a|)+b", u"aab", u"0:aab(a)"},
    {u"1*?\\S?(b*(0|\\n*)*)", u"00A9A0a\n",
     u"0:00(0,0) 2:A(,\u2205) 3:9(,\u2205) 4:A0(0,0) 6:a\n(\n,\n) 8:(,\u2205)"},
    {u"(\\D|)*", u"ab1", u"0:ab(b) 2:(\u2205) 3:(\u2205)"},
    // Queries of the window: 开(国?){1,2}皇 and 中(国|)+历.
    {u"\u5F00(\u56FD?){1,2}\u7687", u"\u5F00\u7687 \u5F00\u56FD\u7687 \u5F00\u56FD\u56FD\u7687",
     u"0:\u5F00\u7687() 3:\u5F00\u56FD\u7687(\u56FD) 7:\u5F00\u56FD\u56FD\u7687(\u56FD)"},
    {u"\u4E2D(\u56FD|)+\u5386", u"\u4E2D\u5386 \u4E2D\u56FD\u5386 \u4E2D\u56FD\u56FD\u5386",
     u"0:\u4E2D\u5386() 3:\u4E2D\u56FD\u5386(\u56FD) 7:\u4E2D\u56FD\u56FD\u5386(\u56FD)"},
};

// A minimum of 0: every iteration must consume.
constexpr Case kMinimumZero[] = {
    {u"(a|)*", u"aab", u"0:aa(a) 2:(\u2205) 3:(\u2205)"},
    {u"(a|)*?b", u"aab", u"0:aab(a)"},
    {u"(a?\?)*", u"aa", u"0:aa(a) 2:(\u2205)"},
    {u"(a?\?)*?b", u"aab", u"0:aab(a)"},
    {u"(a?)?", u"b", u"0:(\u2205) 1:(\u2205)"},
    {u"(a?\?)?b", u"ab", u"0:ab(a)"},
    {u"(a?){0,2}", u"ab", u"0:a(a) 1:(\u2205) 2:(\u2205)"},
    {u"(a?){0,2}?b", u"aab", u"0:aab(a)"},
};

// A minimum of 1: the first iteration may be empty, later ones may not.
constexpr Case kMinimumOne[] = {
    {u"(a?)+", u"aab", u"0:aa(a) 2:() 3:()"},
    {u"(a?\?)+", u"aa", u"0:aa(a) 2:()"},
    {u"(a?\?)+?b", u"aab", u"0:aab(a)"},
    {u"(a|)+?b", u"aab", u"0:aab(a)"},
    {u"(?:a?\?)+", u"a", u"0:a 1:"},
    {u"(a?){1,3}?$", u"aa", u"0:aa(a) 2:()"},
};

// A minimum of n: the first n iterations may be empty.
constexpr Case kMinimumMany[] = {
    {u"(a?\?){2,3}", u"aa", u"0:a(a) 1:a(a) 2:()"},
    {u"(a?){2,}", u"ab", u"0:a() 1:() 2:()"},
    {u"(a?){2}", u"b", u"0:() 1:()"},
    {u"(a?){2,3}?b", u"aab", u"0:aab(a)"},
    {u"(a?\?){2,}b", u"aab", u"0:aab(a)"},
};

constexpr Case kNested[] = {
    {u"((a?)+)*", u"aa", u"0:aa(aa,a) 2:(\u2205,\u2205)"},
    {u"((a|)+b)*", u"abab", u"0:abab(ab,a) 4:(\u2205,\u2205)"},
    {u"((a?){1,2}){1,2}b", u"ab", u"0:ab(a,a)"},
    {u"((a?\?)*?b)+", u"abb", u"0:abb(b,a)"},
    {u"(?:(a?)*)*b", u"ab", u"0:ab(a)"},
};

constexpr Case kWithLookahead[] = {
    {u"(?:(?=(a))a?)*", u"aab", u"0:aa(a) 2:(\u2205) 3:(\u2205)"},
    {u"((?=a)|a)+", u"aa", u"0:aa(a)"},
    {u"(?:(?=(\\w))\\w?\?)+", u"ab", u"0:ab(b)"},
    {u"(?=(a?)*b)", u"aab", u"0:(a) 1:(a) 2:(\u2205)"},
    {u"(?:(?!b)|a)*b", u"aab", u"0:aab"},
};

constexpr Case kWithBackReference[] = {
    {u"(a?)\\1*b", u"aab", u"0:aab(a)"},
    {u"(?:(a?)\\1)*", u"aab", u"0:aa(a) 2:(\u2205) 3:(\u2205)"},
    {u"((a?)\\2)+", u"aab", u"0:aa(aa,a) 2:(,) 3:(,)"},
    {u"(?:(a)|b\\1?)*", u"aba", u"0:aba(a) 3:(\u2205)"},
    {u"(a)|(?:\\1)*b", u"b", u"0:b(\u2205)"},
};
// clang-format on

class EmptyIteration : public ::testing::TestWithParam<testing::Engine> {
 protected:
  template <std::size_t N>
  void RunTable(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      SCOPED_TRACE("pattern /" + Utf8(c.pattern) + "/g over \"" + Utf8(c.subject) + "\"");
      const CompileOutcome compiled = CompilePattern(c.pattern, GetParam().Options(false, false));
      ASSERT_TRUE(compiled.pattern) << regex::Describe(compiled.error.code);
      EXPECT_EQ(compiled.pattern->UsesJit(), GetParam().jit);
      MatchList matches;
      ASSERT_EQ(compiled.pattern->FindAll(c.subject, true, matches), MatchStatus::kOk);
      EXPECT_EQ(Utf8(testing::Describe(c.subject, matches)), Utf8(c.expected));
    }
  }
};

TEST_P(EmptyIteration, RuleExamples) { RunTable(kRuleExamples); }
TEST_P(EmptyIteration, MinimumZeroGreedyAndLazy) { RunTable(kMinimumZero); }
TEST_P(EmptyIteration, MinimumOneGreedyAndLazy) { RunTable(kMinimumOne); }
TEST_P(EmptyIteration, MinimumManyGreedyAndLazy) { RunTable(kMinimumMany); }
TEST_P(EmptyIteration, NestedRepeats) { RunTable(kNested); }
TEST_P(EmptyIteration, LookaheadsInsideAndAround) { RunTable(kWithLookahead); }
TEST_P(EmptyIteration, BackReferencesInsideAndAfter) { RunTable(kWithBackReference); }

INSTANTIATE_TEST_SUITE_P(Engine, EmptyIteration, ::testing::ValuesIn(testing::kEngines),
                         testing::EngineName);

// The hidden groups shift PCRE2's numbers; everything the component hands out stays in the
// dialect's numbers: groups, $n in Replace, back-references, and a caseless back-reference whose
// PCRE2 group is beyond the numbered callouts.
TEST(EmptyIteration, GroupsKeepTheDialectsNumbers) {
  RegExp regExp;
  regExp.SetGlobal(true);
  regExp.SetPattern(u"(a|)+(b)\\2");
  const std::optional<MatchCollection> matches = regExp.Execute(u"aabb");
  ASSERT_TRUE(matches);
  ASSERT_EQ(matches->Count(), 1);
  EXPECT_EQ(matches->Item(0)->SubMatches().Count(), 2);
  EXPECT_EQ(Utf8(matches->GroupText(0, 0).value_or(u"?")), "a");
  EXPECT_EQ(Utf8(matches->GroupText(0, 1).value_or(u"?")), "b");
  EXPECT_EQ(Utf8(regExp.Replace(u"aabb!", u"[$2$1]").value_or(u"?")), "[ba]!");

  std::u16string many;
  for (int i = 0; i < 130; ++i) {
    many += u"(?:a?)+";  // two hidden groups each
  }
  regExp.SetIgnoreCase(true);
  regExp.SetPattern(many + u"(k)\\1");
  const std::optional<MatchCollection> folded = regExp.Execute(u"kK k\u212A");
  ASSERT_TRUE(folded);
  ASSERT_EQ(folded->Count(), 1);  // the Kelvin sign is no k to the dialect
  EXPECT_EQ(Utf8(folded->Item(0)->Value()), "kK");
}

// Repeats of atoms that cannot match empty, and fixed counts, are PCRE2's own quantifiers: the
// search pattern and plain queries carry no hidden group and no callout but the attempt's.
TEST(EmptyIteration, OtherRepeatsEmitAsPlainQuantifiers) {
  struct Emitted {
    std::u16string_view pattern;
    std::u16string_view pcre2;
  };
  constexpr Emitted kCases[] = {
      {u"(.*\u4E2D.*\\?)(.*)\\n", u"(?C255)(.*\\x{4e2d}.*\\x{3f})(.*)\\x{a}"},
      {u"a*b+?c?[0-9]{2,3}", u"(?C255)a*b+?c?[\\x{30}-\\x{39}]{2,3}"},
      {u"(?:ab)+(a|b)*", u"(?C255)(?:ab)+(a|b)*"},
      {u"(a?){2}x{3}", u"(?C255)(a?){2}x{3}"},
  };
  for (const Emitted& c : kCases) {
    const CompileOutcome compiled = CompilePattern(c.pattern, {false, false, true});
    ASSERT_TRUE(compiled.pattern) << Utf8(c.pattern);
    EXPECT_EQ(Utf8(compiled.pattern->Emitted()), Utf8(c.pcre2));
  }
}

}  // namespace
}  // namespace quivella::regex
