// Helpers of the search tests: rows in a comparable form, the search as the list alone would do
// it, the delivered banks, and a generator of queries made from a bank's own text.
#pragma once

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp936.h"
#include "search/query_search.h"
#include "tests/support/scratch.h"

namespace quivella {

struct Row {
  Text number;
  Text question;
  Text answer;
  bool operator==(const Row&) const = default;
};

inline const Text kRows = " \xCC\xF5";  // " 条"

// Reads the rows of a result list: the list's rows or the window's model over them.
template <typename List>
std::vector<Row> RowsOf(const List& list) {
  std::vector<Row> rows;
  for (int r = 0; r < list.RowCount(); ++r) {
    rows.push_back({list.CellText(r, 0), list.CellText(r, 1), list.CellText(r, 2)});
  }
  return rows;
}

inline std::string Describe(const std::vector<Row>& rows) {
  std::ostringstream out;
  for (const Row& row : rows) {
    out << row.number << "|" << row.question << "|" << row.answer << "\n";
  }
  return out.str();
}

// The search as the list alone would do it, over the whole text: every match reads the listed
// questions back through FindRow and appends its row cell by cell, into the list's rows or the
// window's model over them.
template <typename List>
std::optional<Text> LiteralSearch(RegexObject& matcher, const Text& bank, const Text& query,
                                  List& list) {
  list.DeleteAllRows();
  const std::optional<SearchPattern> pattern = BuildSearchPattern(query);
  if (!pattern || !matcher.CreateBuilt(pattern->text, pattern->tree, bank)) {
    return std::nullopt;
  }
  const int count = matcher.MatchCount();
  int r = 0;
  for (int i = 1; i <= count; ++i) {
    const Text q = matcher.SubMatchText(i, 1);
    const Text a = matcher.SubMatchText(i, pattern->answerGroup);
    if (list.FindRow(q, 0, false, 1) >= 0) {
      continue;
    }
    list.AppendRow();
    list.SetCellText(r, 0, std::to_string(i));
    list.SetCellText(r, 1, q);
    list.SetCellText(r, 2, a);
    ++r;
  }
  return std::to_string(list.RowCount()) + kRows;
}

inline Text ReadBank(const char* name) {
  return testing::FileBytes(std::string(QUIVELLA_RESOURCES_DIR) + "/" + name).value_or("");
}

// Returns copies times the entry lines of bank, every copy with the same questions and answers
// of its own, and in each copy a few questions with several "?" that begin one another.
inline Text RepeatedQuestionsBank(const Text& bank, int copies) {
  Text out = "@@@@@@REPEATED@@@@@@\r\n";
  for (int k = 0; k < copies; ++k) {
    const std::string copy = std::to_string(k);
    out += "Is it A? or B?first " + copy + "\r\n";
    std::size_t start = 0;
    while (start < bank.size()) {
      std::size_t end = bank.find("\r\n", start);
      end = end == Text::npos ? bank.size() : end + 2;
      const std::string_view line(bank.data() + start, end - start);
      start = end;
      const std::size_t mark = line.rfind('?');
      if (mark == std::string_view::npos || !line.ends_with("\r\n")) {
        continue;
      }
      out.append(line.substr(0, mark + 1)).append(line.substr(mark + 1, line.size() - mark - 3));
      out += " #" + copy + "\r\n";
    }
    out += "Is it A?second " + copy + "\r\n";
    out += "Is it A? or?third " + copy + "\r\n";
  }
  return out;
}

// Writes queries from runs of a bank's own text, plain and inside the dialect's constructs, so
// that most of them match some lines and hold a literal the search can look for.
class QueryGenerator {
 public:
  QueryGenerator(const Text& bank, std::uint32_t seed)
      : units_(ToUtf16Unterminated(bank)), rng_(seed) {}

  // Returns a query; withBackReferences lets it refer to its own groups.
  std::u16string Next(bool withBackReferences) {
    const std::u16string a = Piece();
    const std::u16string b = Piece();
    switch (Below(withBackReferences ? 24 : 22)) {
      case 0:
        return a;
      case 1:
        return a + b;
      case 2:
        return a + u"." + b;
      case 3:
        return a + u".*" + b;
      case 4:
        return u"(" + a + u")|" + b;
      case 5:
        return a + u"|" + b;
      case 6:
        return u"(?:" + a + u")+";
      case 7:
        return a + u"[0-9]*";
      case 8:
        return a + u"\\d?";
      case 9:
        return u"[^a]" + a;  // a negated class can take a line feed
      case 10:
        return a + u"\\b";
      case 11:
        return u"^" + a;
      case 12:
        return a + u"(?=" + b + u")";
      case 13:
        return a + u"(?!" + b + u")";
      case 14:
        return u"(" + a + u")(" + b + u")?";
      case 15:
        return u"(" + a + u"|)+" + b;  // a repeat that can match empty
      case 16:
        return a + u"\\s";  // white space can be a line feed
      case 17:
        return u".";
      case 18:
        return u"";
      case 19:
        return u"[" + a.substr(0, 1) + u"]" + b;
      case 20:
        return a + u"$";
      case 21:
        return u"(?:" + a + u"){1,2}" + b;
      case 22:
        return u"(" + a + u").*\\1";
      default:
        return u"(" + a + u")" + b + u"\\1?";
    }
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Returns a run of one to three units of the bank without a line end or a question mark,
  // with ASCII punctuation escaped so that it stands for itself.
  std::u16string Piece() {
    for (;;) {
      const auto at = static_cast<std::size_t>(Below(static_cast<int>(units_.size() - 3)));
      const std::u16string run = units_.substr(at, static_cast<std::size_t>(1 + Below(3)));
      if (run.find_first_of(u"\r\n?") != std::u16string::npos) {
        continue;
      }
      std::u16string out;
      for (const char16_t unit : run) {
        const bool punctuation = unit < 0x80 && !(unit >= u'0' && unit <= u'9') &&
                                 !(unit >= u'A' && unit <= u'Z') && !(unit >= u'a' && unit <= u'z');
        if (punctuation && unit != u' ') {
          out.push_back(u'\\');
        }
        out.push_back(unit);
      }
      return out;
    }
  }

  std::u16string units_;
  std::mt19937 rng_;
};

// Writes queries made of literal characters alone, from runs of a bank's own text: letters with
// their case changed at random, CJK, digits, punctuation that stands for itself as typed, and
// punctuation the dialect gives a meaning, escaped (a "?" included, which needs a second "?" after
// it in the line).
class LiteralQueryGenerator {
 public:
  LiteralQueryGenerator(const Text& bank, std::uint32_t seed)
      : units(ToUtf16Unterminated(bank)), rng(seed) {}

  std::u16string Next() {
    for (;;) {
      const auto at = std::uniform_int_distribution<std::size_t>(0, units.size() - 5)(rng);
      const std::u16string run =
          units.substr(at, std::uniform_int_distribution<std::size_t>(1, 4)(rng));
      if (run.find_first_of(u"\r\n") != std::u16string::npos) {
        continue;
      }
      std::u16string out;
      for (char16_t unit : run) {
        if (unit < 0x80 &&
            std::u16string_view(u"\\^$.|?*+()[]{}").find(unit) != std::u16string_view::npos) {
          out.push_back(u'\\');
        } else if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')) {
          unit = rng() % 2 == 0 ? unit : static_cast<char16_t>(unit ^ 0x20);
        }
        out.push_back(unit);
      }
      return out;
    }
  }

 private:
  std::u16string units;
  std::mt19937 rng;
};

// Writes queries of the shapes a line rule settles without the pattern: runs of literal
// characters (from LiteralQueryGenerator) and one-unit classes, alternatives and "." joined by
// nothing, by runs of any units (.*, .+, [^\n]*, .{2,}) or by fixed counts, with repeats of
// any count at either end.
class RuleQueryGenerator {
 public:
  RuleQueryGenerator(const Text& bank, std::uint32_t seed)
      : literals(bank, seed), units(ToUtf16Unterminated(bank)), rng(seed) {}

  std::u16string Next() {
    static constexpr std::u16string_view kJoiners[] = {
        u"",     u".*",  u".+",  u".*?", u"[^\\n]*", u".{2,}",  u".",           u"..",
        u".{2}", u"\\d", u"\\w", u"\\S", u".?",      u".{1,3}", u"[^\\n]{0,2}", u".{2,4}?"};
    static constexpr std::u16string_view kEnds[] = {u"+", u"*", u"?", u"{1,3}", u"{2}", u"+?"};
    std::u16string query;
    if (Below(3) == 0) {
      query += Atom() + std::u16string(kEnds[Below(std::size(kEnds))]);
    }
    const int pieces = 1 + Below(3);
    for (int i = 0; i < pieces; ++i) {
      if (i > 0) {
        query += kJoiners[Below(std::size(kJoiners))];
      }
      query += Below(2) == 0 ? literals.Next() : Atom();
    }
    if (Below(3) == 0) {
      query += Atom() + std::u16string(kEnds[Below(std::size(kEnds))]);
    }
    return query;
  }

 private:
  int Below(std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(rng);
  }

  // Returns a unit of the bank that is not a line end, a "?" or a character the dialect gives a
  // meaning to, as it stands or with its case changed.
  char16_t Unit() {
    for (;;) {
      char16_t unit = units[static_cast<std::size_t>(Below(units.size()))];
      if (unit < 0x80 &&
          std::u16string_view(u"\r\n?\\^$.|*+()[]{}-").find(unit) != std::u16string_view::npos) {
        continue;
      }
      if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')) {
        unit = Below(2) == 0 ? unit : static_cast<char16_t>(unit ^ 0x20);
      }
      return unit;
    }
  }

  // Returns one place: a unit, a class of units of the bank (or a range of letters or digits),
  // a negated class without the line feed, an alternative of single units, "." or \d.
  std::u16string Atom() {
    switch (Below(8)) {
      case 0:
        return {Unit()};
      case 1:
        return u"[" + std::u16string{Unit(), Unit()} + u"]";
      case 2:
        return Below(2) == 0 ? u"[a-f]" : u"[0-5K]";
      case 3:
        return u"[^\\n" + std::u16string{Unit()} + u"]";
      case 4:
        return u"(" + std::u16string{Unit()} + u"|" + std::u16string{Unit()} + u")";
      case 5:
        return u".";
      case 6:
        return u"\\d";
      default:
        return u"(?:" + std::u16string{Unit()} + u")";
    }
  }

  LiteralQueryGenerator literals;
  std::u16string units;
  std::mt19937 rng;
};

}  // namespace quivella
