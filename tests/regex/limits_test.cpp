// Hostile patterns and subjects: each one ends in a clean failure or a correct answer, never
// a hang or a crash. No test measures time; the limits themselves make the outcome certain.
#include "regex/regex_compiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex_component.h"
#include "regex/regex_parser.h"
#include "regex_test_util.h"

namespace quivella::regex {
namespace {

using testing::Engine;
using testing::kEngines;
using testing::Utf8;

std::u16string Repeat(std::u16string_view unit, std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += unit;
  }
  return out;
}

// Every engine of kEngines, the densely checked pattern included: each must end hostile
// searches as cleanly as the others.
class Limits : public ::testing::TestWithParam<Engine> {
 protected:
  // Runs pattern over subject globally on the engine under test.
  MatchStatus Run(std::u16string_view pattern, std::u16string_view subject, MatchList& matches,
                  std::chrono::steady_clock::duration budget = kFindAllBudget) {
    const CompileOutcome compiled = CompilePattern(pattern, GetParam().Options(false, false));
    EXPECT_TRUE(compiled.pattern) << Utf8(pattern);
    if (!compiled.pattern) {
      return MatchStatus::kFailed;
    }
    return compiled.pattern->FindAll(subject, true, matches, budget);
  }
};

TEST_P(Limits, CatastrophicBacktrackingFailsTheSearch) {
  const std::u16string as = Repeat(u"a", 30) + u"!";
  for (std::u16string_view pattern :
       {u"(a|a)*[bc]", u"(a*)*[bc]", u"(?:a+)+[bc]", u"(.*a){20}[bc]"}) {
    MatchList matches;
    EXPECT_EQ(Run(pattern, as, matches), MatchStatus::kLimitExceeded) << Utf8(pattern);
  }
  // Where PCRE2 can tell at once that a unit the match needs is missing, the answer is a
  // plain "no match".
  MatchList matches;
  EXPECT_EQ(Run(u"(a|a)*b", Repeat(u"a", 30), matches), MatchStatus::kOk);
  EXPECT_EQ(matches.Count(), 0);
}

TEST_P(Limits, ExpensiveAttemptsAtManyPositionsSpendTheStepBudget) {
  // Every start position costs millions of steps, each below the match limit, which PCRE2
  // counts afresh at each position: the search's step budget ends it, counted, so the clock
  // (an hour here) plays no part and every run ends the same way, however busy the machine.
  const std::u16string subject = Repeat(Repeat(u"a", 22) + u"!", 200);
  for (int run = 0; run < 2; ++run) {
    MatchList matches;
    EXPECT_EQ(Run(u"(a|a)*[bc]", subject, matches, std::chrono::hours(1)),
              MatchStatus::kLimitExceeded);
  }
  // Cheap attempts count as much as their quick limit allows. Once quick ones have counted half
  // the budget, the rest of the search runs on the densely checked pattern, whose callouts count
  // what its attempts take: a search of twice as many cheap attempts is still answered, the
  // match at its very end included.
  const std::size_t attempts =
      kSearchSteps / 2 / kQuickMatchLimit / (GetParam().jit ? 1 : kInterpreterStepCost);
  MatchList matches;  // an attempt at every "a" but the last fails at its lookahead
  ASSERT_EQ(Run(u"a(?!a)", Repeat(u"a", 2 * attempts), matches, std::chrono::hours(1)),
            MatchStatus::kOk);
  ASSERT_EQ(matches.Count(), 1);
  EXPECT_EQ(matches.End(0, 0), static_cast<std::int32_t>(2 * attempts));
}

TEST_P(Limits, SpentBudgetStopsAtTheNextAttempts) {
  MatchList matches;
  EXPECT_EQ(Run(u"a", Repeat(u"a", 100), matches, std::chrono::seconds(-1)),
            MatchStatus::kLimitExceeded);
  EXPECT_EQ(Run(u"a", Repeat(u"a", 100), matches), MatchStatus::kOk);
  EXPECT_EQ(matches.Count(), 100);
}

TEST_P(Limits, SpentBudgetStopsOneLongAttemptToo) {
  // Each pattern makes one attempt of millions of steps, which finds its match when time
  // allows: through a loop of many iterations, and through many combinations of repeats.
  struct Long {
    std::u16string_view pattern;
    std::u16string subject;
  };
  const Long kLong[] = {
      {u"^(?:a|b)*c", Repeat(u"ab", 40000) + u"c"},
      {u"^.*.*.*.*.*b", Repeat(u"a", 300) + u"b" + Repeat(u"a", 60)},
  };
  for (const Long& c : kLong) {
    MatchList matches;
    EXPECT_EQ(Run(c.pattern, c.subject, matches, std::chrono::seconds(-1)),
              MatchStatus::kLimitExceeded)
        << Utf8(c.pattern);
    ASSERT_EQ(Run(c.pattern, c.subject, matches), MatchStatus::kOk) << Utf8(c.pattern);
    EXPECT_EQ(matches.Count(), 1) << Utf8(c.pattern);
  }
}

TEST_P(Limits, DenseChecksLookAtTheBudgetInEveryIteration) {
  // The densely checked pattern runs the attempts that turn out expensive: each iteration of a
  // loop looks at the budget, also a loop right behind the attempt's own callout.
  const std::u16string subject = Repeat(u"ab", 40000) + u"c";
  const CompileOutcome compiled = CompilePattern(u"(?:ab)*c", {false, false, GetParam().jit, true});
  ASSERT_TRUE(compiled.pattern);
  MatchList matches;
  EXPECT_EQ(compiled.pattern->FindAll(subject, true, matches, std::chrono::seconds(-1)),
            MatchStatus::kLimitExceeded);
  ASSERT_EQ(compiled.pattern->FindAll(subject, true, matches), MatchStatus::kOk);
  EXPECT_EQ(matches.Count(), 1);
}

TEST_P(Limits, LongLoopsFitTheStacks) {
  // The default 32 KiB JIT stack gives up after about ten thousand iterations of such a loop;
  // eighty thousand fit the JIT stack and the interpreter's heap limit alike.
  const std::u16string subject = Repeat(u"ab", 40000) + u"c";
  for (std::u16string_view pattern : {u"(a|b)*c", u"(?:(a)|b)*?c", u"(?:ab)+c"}) {
    MatchList matches;
    ASSERT_EQ(Run(pattern, subject, matches), MatchStatus::kOk) << Utf8(pattern);
    ASSERT_EQ(matches.Count(), 1);
    EXPECT_EQ(matches.End(0, 0), static_cast<std::int32_t>(subject.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, Limits, ::testing::ValuesIn(kEngines), testing::EngineName);

// The memory a thread keeps for matching between searches: the small JIT stack and a little
// heap, whatever the last search needed.
constexpr std::size_t kKeptBetweenSearches = kKeptJitStackSize + (std::size_t{256} << 10);

TEST(Limits, DeepJitMatchesGiveTheirLargeStackBack) {
  const CompileOutcome compiled = CompilePattern(u"(a|b)*c", {false, false, true});
  ASSERT_TRUE(compiled.pattern && compiled.pattern->UsesJit());
  MatchList matches;
  ASSERT_EQ(compiled.pattern->FindAll(Repeat(u"ab", 100000) + u"c", true, matches),
            MatchStatus::kOk);
  EXPECT_EQ(matches.Count(), 1);
  EXPECT_LE(RetainedMatchMemory(), kKeptBetweenSearches);
  // Four million iterations overflow even the large stack; the interpreter, which runs the
  // call then, stops at its heap limit.
  EXPECT_EQ(compiled.pattern->FindAll(Repeat(u"ab", 2000000) + u"c", true, matches),
            MatchStatus::kLimitExceeded);
  EXPECT_LE(RetainedMatchMemory(), kKeptBetweenSearches);
}

TEST(Limits, InterpreterFramesStayWithinTheHeapLimitAndAreGivenBack) {
  // Two hundred thousand iterations need more frames than real searches ever do: the search
  // fails as a limit, and the frames it grew do not stay with the thread.
  const std::u16string subject = Repeat(u"ab", 100000) + u"c";
  const CompileOutcome compiled = CompilePattern(u"(a|b)*c", {false, false, false});
  ASSERT_TRUE(compiled.pattern);
  MatchList matches;
  EXPECT_EQ(compiled.pattern->FindAll(subject, true, matches), MatchStatus::kLimitExceeded);
  EXPECT_LE(RetainedMatchMemory(), kKeptBetweenSearches);
  ASSERT_EQ(compiled.pattern->FindAll(Repeat(u"ab", 20000) + u"c", true, matches),
            MatchStatus::kOk);
  EXPECT_LE(RetainedMatchMemory(), kKeptBetweenSearches);
}

TEST(Limits, NestingDepthIsBounded) {
  auto nested = [](int depth, std::u16string_view open, std::u16string_view leaf,
                   std::u16string_view close) {
    return Repeat(open, static_cast<std::size_t>(depth)) + std::u16string(leaf) +
           Repeat(close, static_cast<std::size_t>(depth));
  };
  // The deepest accepted nesting compiles in its most expanded form: quantified groups
  // around a caseless negated class whose members fold differently in PCRE2.
  // Every engine runs it, the densely checked pattern included, within PCRE2 10.42's and
  // 10.46's bounds on nested groups alike, and finds what one level finds.
  for (std::u16string_view open : {u"(", u"(?:", u"(?="}) {
    for (const testing::Engine& engine : testing::kEngines) {
      std::vector<std::pair<std::int32_t, std::int32_t>> found[2];
      for (int depth : {1, kMaxNestingDepth}) {
        const CompileOutcome compiled =
            CompilePattern(nested(depth, open, u"[^k]", u")*"), engine.Options(true, true));
        ASSERT_TRUE(compiled.pattern)
            << Utf8(open) << " " << engine.name << ": " << Describe(compiled.error.code);
        const std::u16string subject = u"k\u212Ax";
        MatchList matches;
        EXPECT_EQ(compiled.pattern->FindAll(subject, true, matches), MatchStatus::kOk);
        for (int i = 0; i < matches.Count(); ++i) {
          found[depth == 1 ? 0 : 1].emplace_back(matches.Start(i, 0), matches.End(i, 0));
        }
      }
      EXPECT_EQ(found[1], found[0]) << Utf8(open) << " " << engine.name;
    }

    const ParseOutcome tooDeep = ParsePattern(nested(kMaxNestingDepth + 1, open, u"a", u")"));
    ASSERT_FALSE(tooDeep.pattern);
    EXPECT_EQ(tooDeep.error.code, ErrorCode::kNestingTooDeep);
    EXPECT_EQ(tooDeep.error.position, static_cast<std::size_t>(kMaxNestingDepth) * open.size());
  }
  // Shapes that take more PCRE2 groups per level (a repeated group of alternatives keeps its
  // own) may nest deeper than the linked release allows: then they are too large for the
  // engine, never an internal error.
  struct Shape {
    std::u16string_view open, close;
    int depth;
  };
  for (const Shape& shape : {Shape{u"(?:x|", u")*", kMaxNestingDepth},
                             Shape{u"(?:x|(?:", u")+)*", kMaxNestingDepth / 2}}) {
    const CompileOutcome compiled =
        CompilePattern(nested(shape.depth, shape.open, u"", shape.close), {true, false, true});
    EXPECT_TRUE(compiled.pattern || compiled.error.code == ErrorCode::kEngineRejected)
        << Utf8(shape.open) << ": " << Describe(compiled.error.code);
  }
  // Far deeper input fails the same way, without exhausting the stack.
  EXPECT_FALSE(ParsePattern(nested(100000, u"(", u"a", u")")).pattern);
  EXPECT_FALSE(ParsePattern(Repeat(u"(", 60000)).pattern);
}

TEST(Limits, PatternLengthIsBounded) {
  EXPECT_TRUE(ParsePattern(Repeat(u"a", kMaxPatternLength)).pattern);
  const ParseOutcome tooLong = ParsePattern(Repeat(u"a", kMaxPatternLength + 1));
  ASSERT_FALSE(tooLong.pattern);
  EXPECT_EQ(tooLong.error.code, ErrorCode::kPatternTooLong);
  EXPECT_EQ(tooLong.error.position, kMaxPatternLength);
  // PCRE2 caps the compiled size: beyond it the pattern is refused, not truncated.
  const CompileOutcome huge = CompilePattern(Repeat(u"a", kMaxPatternLength), {});
  EXPECT_FALSE(huge.pattern);
  EXPECT_EQ(huge.error.code, ErrorCode::kEngineRejected);
  // The refusal keeps PCRE2's own words: the dialect pattern has no position to blame.
  EXPECT_NE(huge.engineMessage.find("too large"), std::string::npos) << huge.engineMessage;
}

TEST(Limits, ComponentFailsCleanlyOnEveryLimit) {
  RegExp regExp;
  regExp.SetGlobal(true);
  regExp.SetPattern(u"(a|a)*[bc]");
  EXPECT_FALSE(regExp.Execute(Repeat(u"a", 30) + u"!"));
  EXPECT_FALSE(regExp.Replace(Repeat(u"a", 30) + u"!", u"x"));
  regExp.SetPattern(u"a{99999}");
  EXPECT_FALSE(regExp.Execute(u"a"));
  regExp.SetPattern(Repeat(u"(", 300) + u"a" + Repeat(u")", 300));
  EXPECT_FALSE(regExp.Execute(u"a"));
  regExp.SetPattern(u"(a)");  // and it recovers at once
  EXPECT_EQ(regExp.Execute(u"aa")->Count(), 2);
}

}  // namespace
}  // namespace quivella::regex
