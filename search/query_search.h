// The query search that runs on every change of the query text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "regex/regex_literal.h"
#include "regex/regex_syntax.h"
#include "search/regex_object.h"
#include "search/result_list_model.h"

namespace quivella {

// The longest query, in UTF-16 units: the query is parsed as a pattern of its own, so it may be
// as long as the longest pattern the regex layer accepts. A typed character never takes more
// units in the pattern than in the box.
inline constexpr int kMaxQueryLength = static_cast<int>(regex::kMaxPatternLength);

// The pattern a query is searched with. Its question group, group 1, holds .*, the query as a
// group of its own, .*\? ; the answer group (.*) and \n follow. The query is parsed by itself,
// so a "|" or a group in it stays inside the question, its groups number on from 2 and its
// back-references keep meaning its own groups.
struct SearchPattern {
  std::u16string text;  // "(.*(?:" + query + ").*\?)(.*)\n", what the pattern is shown as
  std::shared_ptr<const regex::ParsedPattern> tree;
  int answerGroup = 2;  // the last group
  // Literal text that every line with a match holds, when the query cannot take a line feed:
  // a match then lies within one line, from its start to its line feed, and only the lines
  // that hold the literal need the pattern run over them. Nothing when no such text is known.
  std::optional<regex::Literal> lineLiteral;
};

// Builds the search pattern for queryText; nullopt when the query is not a valid pattern.
std::optional<SearchPattern> BuildSearchPattern(const Text& queryText);

// The rows of recent searches over one bank text, so that a query searched a moment ago (after a
// backspace, say) is listed again without a search, and the empty query, which lists the whole
// bank, is searched once per bank text. Only searches that gave a count are kept.
class SearchMemory {
 public:
  // The searches kept besides the empty query, most recent first, and the memory their rows
  // may take: a frequent character on a very large bank lists a quarter of a million rows.
  static constexpr std::size_t kRecent = 8;
  static constexpr std::size_t kMaxRecentBytes = std::size_t{64} << 20;

  struct Search {
    Text query;
    std::shared_ptr<ResultRows> rows;
    Text label;
  };

  // Returns the search of query remembered for the bank of bankVersion; nullptr when there is
  // none. A bankVersion other than the last one forgets everything.
  const Search* Recall(std::uint64_t bankVersion, const Text& query);
  // Keeps a search over the bank of bankVersion.
  void Keep(std::uint64_t bankVersion, Search search);
  // Hands out the storage of rows the memory forgot and no one else holds, to fill again, so
  // that a search writes into memory used before; nothing when there is none.
  std::optional<ResultRows> TakeSpareRows();

 private:
  void SwitchTo(std::uint64_t bankVersion);
  // Forgets a search, keeping its rows' storage when no one else holds them.
  void Forget(Search& search);

  std::uint64_t bankVersion_ = 0;
  std::optional<Search> empty_;   // the empty query's, kept as long as the bank
  std::vector<Search> recent_;    // the others, most recent first
  std::optional<ResultRows> spare_;  // storage of a forgotten search's rows
};

// What a search may take for granted about its bank, and where it keeps its results.
struct SearchContext {
  // Not 0: changes whenever the bank text does (the caller promises), so the text is not
  // compared byte for byte at every search and remembered searches stay valid.
  std::uint64_t bankVersion = 0;
  SearchMemory* memory = nullptr;  // used when bankVersion is not 0
  // Runs the pattern only over the lines that hold the query's literal (SearchPattern); off
  // only to compare with a search of the whole text.
  bool skipLinesWithoutLiteral = true;
};

// Searches bankText for the lines whose question holds a match of the query (a regular
// expression) and fills list with one row per new question: match number, question, answer.
// Returns the count label's new text ("<rows> 条"), or nullopt when the query is invalid;
// then the list is left empty and the label keeps its text.
std::optional<Text> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                   const Text& queryText, ResultListModel& list,
                                   const SearchContext& context = {});

}  // namespace quivella
