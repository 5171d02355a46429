// The case-folding divergence table. It was derived by comparing, for every UTF-16 unit, the
// units PCRE2 matches caselessly with the units that share its dialect case key (the
// single-character upper case, kept only when it is not ASCII for a non-ASCII unit), for
// PCRE2 10.42 (Unicode 14) and 10.46 (Unicode 16); the table holds the units where either
// release differs, so the same emitted pattern gives the same answer with both.
#include "regex/regex_case.h"

#include <algorithm>
#include <array>

namespace quivella::regex {
namespace {

// The divergent case classes with more than one member; every other divergent unit folds
// only with itself.
constexpr std::array<char16_t, 2> kKClass = {u'K', u'k'};
constexpr std::array<char16_t, 2> kSClass = {u'S', u's'};
constexpr std::array<char16_t, 2> kARingClass = {u'\u00C5', u'\u00E5'};
constexpr std::array<char16_t, 3> kThetaClass = {u'\u0398', u'\u03B8', u'\u03D1'};
constexpr std::array<char16_t, 2> kOmegaClass = {u'\u03A9', u'\u03C9'};
// Letters whose case pairs are new in Unicode 16.0: PCRE2 10.42 matches each only with itself.
constexpr std::array<char16_t, 2> kLambdaStrokeClass = {u'\u019B', u'\uA7DC'};
constexpr std::array<char16_t, 2> kRamsHornClass = {u'\u0264', u'\uA7CB'};
constexpr std::array<char16_t, 2> kTjeClass = {u'\u1C89', u'\u1C8A'};
constexpr std::array<char16_t, 2> kSDiagonalStrokeClass = {u'\uA7CC', u'\uA7CD'};
constexpr std::array<char16_t, 2> kLambdaClass = {u'\uA7DA', u'\uA7DB'};

constexpr std::array<std::span<const char16_t>, 10> kClasses = {
    kKClass,        kSClass,   kARingClass,           kThetaClass, kOmegaClass, kLambdaStrokeClass,
    kRamsHornClass, kTjeClass, kSDiagonalStrokeClass, kLambdaClass};

constexpr std::size_t kDivergentCount = 88;
constexpr std::array<char16_t, kDivergentCount> kDivergent = [] {
  std::array<char16_t, kDivergentCount> units{};
  std::size_t n = 0;
  for (std::span<const char16_t> group : kClasses) {
    for (char16_t u : group) {
      units[n++] = u;
    }
  }
  for (char16_t u : {u'\u00DF', u'\u017F', u'\u03F4', u'\u1E9E', u'\u2126', u'\u212A', u'\u212B'}) {
    units[n++] = u;
  }
  // Greek with ypogegrammeni or prosgegrammeni: the upper case is two characters, while
  // simple folding pairs each small letter with its title-case form.
  for (char16_t u = u'\u1F80'; u <= u'\u1FAF'; ++u) {
    units[n++] = u;
  }
  for (char16_t u : {u'\u1FB3', u'\u1FBC', u'\u1FC3', u'\u1FCC', u'\u1FF3', u'\u1FFC'}) {
    units[n++] = u;
  }
  // Upper cases of three characters (ΐ ΰ and their twins) and of two (ﬅ ﬆ): PCRE2 10.46
  // joins each pair, whose full case foldings are the same; 10.42 does not.
  for (char16_t u : {u'\u0390', u'\u03B0', u'\u1FD3', u'\u1FE3', u'\uFB05', u'\uFB06'}) {
    units[n++] = u;
  }
  if (n != units.size()) {
    throw "the divergent units do not fill the table";  // a compile-time error
  }
  std::sort(units.begin(), units.end());
  return units;
}();
static_assert(std::adjacent_find(kDivergent.begin(), kDivergent.end()) == kDivergent.end(),
              "a unit is listed twice");

}  // namespace

std::span<const char16_t> DivergentUnits() { return kDivergent; }

bool FoldsDifferently(char16_t unit) {
  return std::binary_search(kDivergent.begin(), kDivergent.end(), unit);
}

std::span<const char16_t> DialectCaseClass(char16_t unit) {
  for (std::span<const char16_t> group : kClasses) {
    if (std::find(group.begin(), group.end(), unit) != group.end()) {
      return group;
    }
  }
  const auto* it = std::lower_bound(kDivergent.begin(), kDivergent.end(), unit);
  if (it == kDivergent.end() || *it != unit) {
    return {};
  }
  return std::span<const char16_t>(it, 1);
}

}  // namespace quivella::regex
