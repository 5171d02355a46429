// The case-folding table (regex_case.h) against the PCRE2 library the program runs with.
//
// For every UTF-16 unit, the caseless literal and the caseless class the emitter writes for it
// must match exactly the units of its dialect case class: the units with the same upper case,
// where a unit whose upper case is several characters, or ASCII while the unit is not, has only
// itself. The upper cases come from the toolkit's Unicode data, whatever its version; for the
// letters that data may be too old to know (the case pairs Unicode 15.0 to 16.0 added), the
// list below decides. A library that folds one unit differently fails here, naming every such
// unit, where it would otherwise change what searches find without a word. The toolkit is Qt
// Core, so this table runs on Linux; folding_test.cpp holds the pairs that need no toolkit.
#include <QChar>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex_matcher.h"
#include "regex_test_util.h"

namespace quivella::regex {
namespace {

constexpr std::size_t kUnits = 0x10000;

// The case pairs of the Basic Multilingual Plane that Unicode 15.0 to 16.0 added, upper case
// first: where the toolkit's data does not know the upper-case letter, this list gives both
// letters their class; where it does, the toolkit's data decides and must agree.
constexpr std::array<std::pair<char16_t, char16_t>, 5> kNewerCasePairs = {{
    {u'\u1C89', u'\u1C8A'},  // Cyrillic tje
    {u'\uA7CB', u'\u0264'},  // Latin rams horn
    {u'\uA7CC', u'\uA7CD'},  // Latin s with diagonal stroke
    {u'\uA7DA', u'\uA7DB'},  // Latin lambda
    {u'\uA7DC', u'\u019B'},  // Latin lambda with stroke
}};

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

std::string UnitName(char16_t unit) {
  std::string name = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) {
    name.push_back("0123456789ABCDEF"[(unit >> shift) & 0xF]);
  }
  return name;
}

std::string UnitNames(const std::vector<char16_t>& units) {
  std::string names;
  for (char16_t unit : units) {
    names += (names.empty() ? "" : " ") + UnitName(unit);
  }
  return names.empty() ? "nothing" : names;
}

TEST(Folding, EveryUnitMatchesItsDialectCaseClassExactly) {
  std::u16string everyUnit(kUnits, u'\0');
  std::vector<char16_t> keys(kUnits);
  for (std::size_t i = 0; i < kUnits; ++i) {
    everyUnit[i] = static_cast<char16_t>(i);
    keys[i] = CaseKey(static_cast<char16_t>(i));
  }
  for (const auto& [upper, lower] : kNewerCasePairs) {
    if (QChar::unicodeVersion(upper) == QChar::Unicode_Unassigned) {
      keys[lower] = upper;
    } else {
      EXPECT_EQ(keys[lower], upper)
          << "the toolkit's data pairs " << UnitName(lower) << " with " << UnitName(keys[lower]);
    }
  }
  std::vector<std::vector<char16_t>> classes(kUnits);
  for (std::size_t i = 0; i < kUnits; ++i) {
    classes[keys[i]].push_back(static_cast<char16_t>(i));
  }
  constexpr int kDetailedDifferences = 40;
  std::vector<char16_t> differing;
  for (std::size_t i = 0; i < kUnits; ++i) {
    const auto unit = static_cast<char16_t>(i);
    const std::vector<char16_t>& expected = classes[keys[i]];
    for (const std::u16string& pattern : {Escaped(unit), u"[" + Escaped(unit) + u"]"}) {
      const std::vector<char16_t> matched = Matched(pattern, everyUnit);
      if (matched == expected) {
        continue;
      }
      if (differing.empty() || differing.back() != unit) {
        differing.push_back(unit);
      }
      if (differing.size() <= kDetailedDifferences) {
        ADD_FAILURE() << testing::Utf8(pattern) << " matches " << UnitNames(matched)
                      << ", the dialect says " << UnitNames(expected);
      }
    }
  }
  EXPECT_TRUE(differing.empty()) << differing.size() << " units fold differently with PCRE2 "
                                 << Pcre2Version() << " (configured with " << QUIVELLA_PCRE2_VERSION
                                 << ") and the toolkit's Unicode data "
                                 << "of version enum " << QChar::currentUnicodeVersion() << ": "
                                 << UnitNames(differing);
}

}  // namespace
}  // namespace quivella::regex
