// The case-folding table (regex_case.h) against the PCRE2 library the program runs with.
//
// For every UTF-16 unit, the caseless literal and the caseless class the emitter writes for it
// must match exactly the units of its dialect case class: the units with the same upper case,
// where a unit whose upper case is several characters, or ASCII while the unit is not, has only
// itself. The upper cases come from the toolkit's Unicode data, of the same Unicode version as
// PCRE2 10.42's. A library that folds one unit differently fails here, where it would otherwise
// change what searches find without a word.
#include <QChar>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "regex/regex_matcher.h"
#include "regex_test_util.h"

namespace quivella::regex {
namespace {

constexpr std::size_t kUnits = 0x10000;

// Returns the unit whose dialect case class holds unit: its upper case, or itself.
char16_t CaseKey(char16_t unit) {
  const QString upper = QString(QChar(unit)).toUpper();
  if (upper.size() != 1) {
    return unit;  // several characters: ß, the Greek letters with iota subscript
  }
  const char16_t key = upper.front().unicode();
  return key < 0x80 && unit >= 0x80 ? unit : key;  // U+017F long s is no "s"
}

// Returns the units, in order, that the pattern made of one dialect unit matches caselessly in a
// subject of every unit.
std::vector<char16_t> Matched(const std::u16string& pattern, const std::u16string& everyUnit) {
  const CompileOutcome compiled = CompilePattern(pattern, {true, false, /*jit=*/false});
  MatchList matches;
  std::vector<char16_t> units;
  if (!compiled.pattern ||
      compiled.pattern->FindAll(everyUnit, /*global=*/true, matches) != MatchStatus::kOk) {
    return units;
  }
  for (int i = 0; i < matches.Count(); ++i) {
    units.push_back(static_cast<char16_t>(matches.Start(i, 0)));
  }
  return units;
}

std::u16string Escaped(char16_t unit) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out = u"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out.push_back(kHex[(unit >> shift) & 0xF]);
  }
  return out;
}

TEST(Folding, LinkedPcre2IsTheVerifiedVersion) {
  EXPECT_EQ(Pcre2Version(), QUIVELLA_PCRE2_VERSION);
}

TEST(Folding, EveryUnitMatchesItsDialectCaseClassExactly) {
  ASSERT_EQ(QChar::currentUnicodeVersion(), QChar::Unicode_14_0)
      << "the dialect's case classes below come from the toolkit's Unicode data";
  std::u16string everyUnit(kUnits, u'\0');
  std::vector<std::vector<char16_t>> classes(kUnits);
  std::vector<char16_t> keys(kUnits);
  for (std::size_t i = 0; i < kUnits; ++i) {
    everyUnit[i] = static_cast<char16_t>(i);
    keys[i] = CaseKey(static_cast<char16_t>(i));
    classes[keys[i]].push_back(static_cast<char16_t>(i));
  }
  int differences = 0;
  for (std::size_t i = 0; i < kUnits && differences < 10; ++i) {
    const auto unit = static_cast<char16_t>(i);
    const std::vector<char16_t>& expected = classes[keys[i]];
    for (const std::u16string& pattern : {Escaped(unit), u"[" + Escaped(unit) + u"]"}) {
      const std::vector<char16_t> matched = Matched(pattern, everyUnit);
      if (matched != expected) {
        ++differences;
        ADD_FAILURE() << testing::Utf8(pattern) << " matches "
                      << testing::Utf8(std::u16string(matched.begin(), matched.end()))
                      << ", the dialect says "
                      << testing::Utf8(std::u16string(expected.begin(), expected.end()));
      }
    }
  }
}

}  // namespace
}  // namespace quivella::regex
