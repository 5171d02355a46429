// Case folding where PCRE2 releases disagree among themselves: the dialect gives one answer with
// every engine and every release. Needs no toolkit, unlike the whole table
// (folding_table_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "regex/regex_matcher.h"
#include "regex_test_util.h"

namespace quivella::regex {
namespace {

std::string UnitName(char16_t unit) {
  std::string name = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) {
    name.push_back("0123456789ABCDEF"[(unit >> shift) & 0xF]);
  }
  return name;
}

// The pairs where PCRE2 releases disagree among themselves give the dialect's answer with
// every engine: ﬅ and ﬆ share only their full case folding, and the letters new in Unicode
// 16.0 pair even where the linked library is older.
TEST(Folding, PairsThatPcre2ReleasesFoldDifferently) {
  struct Case {
    const char16_t* pattern;
    char16_t subject;
    bool matches;
  };
  const Case cases[] = {
      {u"\\uFB05", u'\uFB06', false}, {u"[\\uFB06]", u'\uFB05', false},
      {u"\\u0390", u'\u1FD3', false}, {u"\\u1FE3", u'\u03B0', false},
      {u"\\u0264", u'\uA7CB', true},  {u"[\\uA7DC]", u'\u019B', true},
      {u"\\u1C8A", u'\u1C89', true},  {u"[^\\uA7DB]", u'\uA7DA', false},
  };
  for (const testing::Engine& engine : testing::kEngines) {
    for (const Case& c : cases) {
      const CompileOutcome compiled = CompilePattern(c.pattern, engine.Options(true, false));
      ASSERT_TRUE(compiled.pattern) << testing::Utf8(c.pattern);
      MatchList matches;
      ASSERT_EQ(compiled.pattern->FindAll(std::u16string(1, c.subject), false, matches),
                MatchStatus::kOk);
      EXPECT_EQ(matches.Count() == 1, c.matches)
          << engine.name << ": " << testing::Utf8(c.pattern) << " on " << UnitName(c.subject);
    }
  }
}

}  // namespace
}  // namespace quivella::regex
