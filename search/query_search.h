// The query search that runs on every change of the query text: the rows of the bank's lines
// whose question holds a match of the query, and the count label.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "search/regex_object.h"
#include "search/result_list_rows.h"
#include "search/search_memory.h"
#include "search/search_pattern.h"

namespace quivella {

// What a search may take for granted about its bank, and where it keeps its results.
struct SearchContext {
  // Not 0: changes whenever the bank text does (the caller promises), so the text is not
  // compared byte for byte at every search and remembered searches stay valid.
  std::uint64_t bankVersion = 0;
  SearchMemory* memory = nullptr;  // used when bankVersion is not 0
  // Runs the pattern only over the lines that hold the query's literal (SearchPattern); off
  // only to compare with a search of the whole text.
  bool skipLinesWithoutLiteral = true;
  // Finds the lines of a query made of literal characters alone without running the pattern;
  // off only to compare with the pattern's run.
  bool literalWithoutPattern = true;
  // Numbers the bank's questions once for the searches to come, so that the duplicate test is a
  // look-up; off for a single search (a tool), where testing the listed questions by their text
  // costs less than numbering the whole bank.
  bool questionIndex = true;
};

// Searches bankText for the lines whose question holds a match of the query (a regular
// expression): one row per new question (match number, question, answer) and the count label
// ("<rows> 条"). nullopt when the query is invalid.
std::optional<SearchResult> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                           const Text& queryText,
                                           const SearchContext& context = {});

// Runs the search above and shows its rows in list, which is left empty when the query is
// invalid; returns the count label's new text, or nullopt when the label keeps its text.
std::optional<Text> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                   const Text& queryText, ResultListRows& list,
                                   const SearchContext& context = {});

}  // namespace quivella
