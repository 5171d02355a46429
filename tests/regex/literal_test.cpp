// Required literals of patterns, the line-feed test, and the literal search against a plain one.
#include "regex/regex_literal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regex/regex_parser.h"
#include "tests/regex/regex_test_util.h"

namespace quivella::regex {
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
      {u"k", true, u"[Kk]"},               // the dialect does not take the Kelvin sign
      {u"\u00e9", true, u"[\u00c9\u00e9]"},  // asked of the matcher
      {u"1+2", true, u"1"},                // equal length: the first run
      {u"[0-9]+.*\u5e74", true, u"\u5e74"},
      {u"a.bcd", false, u"bcd"},
      {u"a\\bb(?=x)c^", false, u"abc"},    // zero-width items keep the units adjacent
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

TEST(CanMatchLineFeed, Table) {
  struct Case {
    std::u16string_view pattern;
    bool crosses;
  };
  // \S is not white space, so it never takes a line feed; [^\n] never does either.
  const Case cases[] = {
      {u"abc", false},      {u".*x", false},      {u"[a-z]\\d\\w", false}, {u"^a$\\b", false},
      {u"\\S", false},      {u"[^\\n]", false},   {u"\\n", true},          {u"\\x0a", true},
      {u"\\s", true},       {u"\\D", true},       {u"\\W", true},          {u"[^a]", true},
      {u"[\\s]", true},     {u"(?=a[^b])", true}, {u"(a|\\n)+", true},     {u"[\\n-z]", true},
  };
  for (const Case& c : cases) {
    const ParseOutcome parsed = ParsePattern(c.pattern);
    ASSERT_TRUE(parsed.pattern) << Utf8(c.pattern);
    EXPECT_EQ(CanMatchLineFeed(parsed.pattern->root), c.crosses) << Utf8(c.pattern);
  }
}

// The vector search finds exactly what a unit-by-unit search finds, at every start.
TEST(FindLiteral, AgreesWithAPlainSearch) {
  std::mt19937 rng(418);
  const std::u16string alphabet = u"abAB\u4e2d\u56fd\n?";
  std::u16string units(3000, u' ');
  for (char16_t& u : units) {
    u = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
  }
  const Literal literals[] = {
      {{{u'\u4e2d'}}},
      {{{u'\u4e2d'}, {u'\u56fd'}}},
      {{{u'A', u'a'}, {u'B', u'b'}, {u'\u4e2d'}}},
      {{{u'a'}, {u'?'}, {u'\n'}}},
      {{{u'A', u'B', u'a', u'b', u'?'}, {u'\u56fd'}}},  // a position too wide to anchor on
  };
  for (const Literal& literal : literals) {
    for (std::size_t from = 0; from <= units.size(); from += 7) {
      std::size_t expected = std::u16string_view::npos;
      for (std::size_t at = from; at + literal.positions.size() <= units.size(); ++at) {
        bool all = true;
        for (std::size_t k = 0; k < literal.positions.size() && all; ++k) {
          const UnitClass& p = literal.positions[k];
          all = std::find(p.begin(), p.end(), units[at + k]) != p.end();
        }
        if (all) {
          expected = at;
          break;
        }
      }
      ASSERT_EQ(FindLiteral(units, literal, from), expected) << "from " << from;
    }
  }
  EXPECT_EQ(FindLiteral(u"ab", Literal{{{u'a'}, {u'b'}, {u'c'}}}, 0), std::u16string_view::npos);
}

}  // namespace
}  // namespace quivella::regex
