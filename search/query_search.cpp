// The query search: the typed text is read as a pattern of its own and set into the search
// pattern as a syntax tree. A query whose line rule is known (literal characters, classes and
// "." in pieces apart by any run) is settled from the bank's lines without running the pattern;
// any other runs the pattern over the bank text (only over the lines that hold its literal, when
// it has one). Every match whose question is new becomes a row.
#include "search/query_search.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/regex_literal.h"
#include "regex/regex_matcher.h"
#include "search/bank_index.h"
#include "search/row_collection.h"

namespace quivella {
namespace {

constexpr std::string_view kRowsSuffix = " \xCC\xF5";  // " 条"

// Collects the lines the search pattern matches, one match each, in order, where the query's
// line rule tells them without running the pattern. With a literal, the lines are those where it
// starts and ends at or before the line's last "?" (what comes before the literal and between it
// and the "?" is any text without a line feed, and so is the answer). Otherwise the lines that
// hold the anchor, a literal every matching line holds, or every line without one, are tested by
// the rule. Returns the number of matches, or nullopt where running the pattern would have
// failed: a subject or a list of matches over the engine's limits. addLine(number, line) takes
// each.
template <typename AddLine>
std::optional<std::uint32_t> CollectRuleLines(const BankIndex& index, const SearchPattern& pattern,
                                              AddLine addLine) {
  const std::u16string_view units = index.Bank().Units();
  if (units.size() > regex::kMaxSubjectLength) {
    return std::nullopt;
  }
  const std::size_t maxMatches =
      regex::kMaxMatchOffsets / (2 * static_cast<std::size_t>(pattern.answerGroup + 1));
  std::uint32_t matches = 0;
  const auto add = [&](std::size_t line) {
    if (matches == maxMatches) {
      return false;
    }
    addLine(++matches, static_cast<std::uint32_t>(line));
    return true;
  };
  const LineRule& rule = *pattern.lineRule;
  const auto matchesRule = [&](std::size_t line, std::uint32_t mark, std::size_t firstFrom) {
    const std::size_t start = index.LineStart(line);
    return rule.Matches(units.substr(start, mark - start), firstFrom);
  };
  const regex::Literal* needle = pattern.plainLiteral  ? &*pattern.plainLiteral
                                 : pattern.lineLiteral ? &*pattern.lineLiteral
                                                       : nullptr;
  if (needle == nullptr || needle->positions.empty()) {
    for (std::size_t line = 0; line < index.LineCount(); ++line) {
      const std::uint32_t mark = index.LastMark(line);
      if (mark != BankIndex::kNoMark && (pattern.plainLiteral || matchesRule(line, mark, 0)) &&
          !add(line)) {
        return std::nullopt;
      }
    }
    return matches;
  }
  const std::size_t length = needle->positions.size();
  const regex::LiteralFinder finder(units, *needle);
  // When the rule's first piece begins with the anchor, that piece stands nowhere before the
  // line's first anchor.
  const bool anchorFirst =
      !pattern.plainLiteral && !rule.Pieces().empty() && rule.PieceBeginsWith(0, *needle);
  // The literal's places come a batch at a time; a line's first one settles it, so the others
  // are passed over.
  std::array<std::size_t, 512> places;
  std::size_t line = 0;
  std::size_t lineEnd = 0;  // the first unit after the last line looked at
  for (std::size_t from = 0; from != std::u16string_view::npos;) {
    const regex::LiteralFinder::Batch batch = finder.FindMany(from, places);
    for (std::size_t k = 0; k < batch.count; ++k) {
      const std::size_t at = places[k];
      if (at < lineEnd) {
        continue;
      }
      line = index.LineAt(at, line);
      if (line >= index.LineCount()) {
        return matches;  // after the last line feed
      }
      lineEnd = index.LineStart(line + 1);
      // The first place in a line is the one that leaves the most room before its "?"; a line
      // whose first one ends after it holds no match.
      const std::uint32_t mark = index.LastMark(line);
      if (mark != BankIndex::kNoMark && at + length <= mark &&
          (pattern.plainLiteral ||
           matchesRule(line, mark, anchorFirst ? at - index.LineStart(line) : 0)) &&
          !add(line)) {
        return std::nullopt;
      }
    }
    from = std::max(batch.next, lineEnd);
  }
  return matches;
}

// Tells whether a search that lists up to count lines should have the bank's questions numbered
// when it has no use for them afterwards: numbering costs about as much as testing a quarter of
// the bank's questions by their text.
bool ManyLines(const BankIndex& index, std::size_t count) { return count > index.LineCount() / 4; }

// Tells whether a match's question and answer are line's: the question from the line's start to
// its last "?", the answer from there to its line feed.
bool IsLine(const BankIndex& index, std::size_t line, UnitSpan question, UnitSpan answer) {
  const std::uint32_t mark = index.LastMark(line);
  return line < index.LineCount() && mark != BankIndex::kNoMark &&
         question.begin == index.LineStart(line) && question.end == std::size_t{mark} + 1 &&
         answer.begin == question.end && answer.end == index.LineFeed(line);
}

// Collects the matches of the matcher's last run; false when one of them is not a line's, which
// the collection must then test by text (a match of a query that cannot take a line feed always
// is one).
bool CollectMatches(const RegexObject& matcher, const BankIndex& index, int answerGroup,
                    RowCollector& rows) {
  const int count = matcher.MatchCount();
  rows.Reserve(static_cast<std::size_t>(std::max(count, 0)));
  std::size_t line = 0;
  for (int i = 1; i <= count; ++i) {
    const std::optional<UnitSpan> question = matcher.GroupUnits(i, 1);
    const std::optional<UnitSpan> answer = matcher.GroupUnits(i, answerGroup);
    if (!question || !answer) {
      return false;  // cannot happen: both groups take part in every match
    }
    line = index.LineAt(question->begin, line);
    if (IsLine(index, line, *question, *answer)) {
      rows.AddLine(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(line));
    } else if (rows.ByText()) {
      rows.AddMatch(static_cast<std::uint32_t>(i), *question, *answer);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SearchResult> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                           const Text& queryText, const SearchContext& context) {
  SearchMemory* memory = context.bankVersion != 0 ? context.memory : nullptr;
  if (memory != nullptr) {
    if (const SearchMemory::Search* kept = memory->Recall(context.bankVersion, queryText)) {
      return kept->result;
    }
  }
  const std::optional<SearchPattern> pattern = BuildSearchPattern(queryText);
  if (!pattern) {
    return std::nullopt;
  }
  SearchResult result;
  std::unique_ptr<RowCollector> rows;
  if (pattern->lineRule && context.literalWithoutPattern) {
    matcher.UseSubject(bankText, context.bankVersion);
    std::shared_ptr<const BankIndex> index = matcher.SubjectIndex(context.questionIndex);
    std::optional<std::uint32_t> matches;
    if (context.questionIndex) {
      rows = std::make_unique<RowCollector>(index, /*byText=*/false);
      // Room for a row a line: the pages never written cost nothing, and what is left over goes
      // back when the rows are taken.
      rows->Reserve(index->LineCount());
      RowCollector& collector = *rows;
      matches = CollectRuleLines(*index, *pattern, [&](std::uint32_t number, std::uint32_t line) {
        collector.AddLine(number, line);
      });
    } else {
      // The lines first: whether numbering the bank's questions pays depends on how many.
      std::vector<std::uint32_t> lines;
      matches = CollectRuleLines(*index, *pattern,
                                 [&](std::uint32_t, std::uint32_t line) { lines.push_back(line); });
      const bool many = ManyLines(*index, lines.size());
      index = matcher.SubjectIndex(many);
      rows = std::make_unique<RowCollector>(index, /*byText=*/!many);
      rows->Reserve(lines.size());
      for (std::size_t k = 0; k < lines.size(); ++k) {
        rows->AddLine(static_cast<std::uint32_t>(k + 1), lines[k]);
      }
    }
    if (!matches) {
      return std::nullopt;
    }
    result.matches = static_cast<int>(*matches);
  } else {
    std::optional<LinesHolding> lines;
    if (pattern->lineLiteral && context.skipLinesWithoutLiteral) {
      lines.emplace(*pattern->lineLiteral);
    }
    if (!matcher.CreateBuilt(pattern->text, pattern->tree, bankText, context.bankVersion,
                             lines ? &*lines : nullptr)) {
      return std::nullopt;
    }
    const bool numbered = context.questionIndex ||
                          ManyLines(*matcher.SubjectIndex(false),
                                    static_cast<std::size_t>(std::max(matcher.MatchCount(), 0)));
    const std::shared_ptr<const BankIndex> index = matcher.SubjectIndex(numbered);
    rows = std::make_unique<RowCollector>(index, /*byText=*/!pattern->withinLine || !numbered);
    if (!CollectMatches(matcher, *index, pattern->answerGroup, *rows)) {
      rows = std::make_unique<RowCollector>(index, /*byText=*/true);
      CollectMatches(matcher, *index, pattern->answerGroup, *rows);
    }
    result.matches = matcher.MatchCount();
  }
  auto listed = std::make_shared<const ResultRows>(rows->TakeRows());
  result.label = std::to_string(listed->Size());
  result.label.append(kRowsSuffix);
  result.rows = std::move(listed);
  if (memory != nullptr) {
    memory->Keep(context.bankVersion, {queryText, result});
  }
  return result;
}

std::optional<Text> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                   const Text& queryText, ResultListRows& list,
                                   const SearchContext& context) {
  std::optional<SearchResult> result = RunQuerySearch(matcher, bankText, queryText, context);
  if (!result) {
    list.DeleteAllRows();
    return std::nullopt;
  }
  list.ShowRows(std::move(result->rows));
  return std::move(result->label);
}

}  // namespace quivella
