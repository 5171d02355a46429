// The query search that runs on every change of the query text.
#pragma once

#include <optional>

#include "platform/text.h"
#include "regex/regex_syntax.h"
#include "search/regex_object.h"
#include "search/result_list_model.h"

namespace quivella {

// The longest query, in UTF-16 units: the query is parsed as a pattern of its own, so it may be
// as long as the longest pattern the regex layer accepts. A typed character never takes more
// units in the pattern than in the box.
inline constexpr int kMaxQueryLength = static_cast<int>(regex::kMaxPatternLength);

// Builds the search pattern "(.*" + queryText + ".*\?)(.*)\n": group 1 is the question up to
// its line's last question mark, group 2 the answer with its carriage return.
Text BuildSearchPattern(const Text& queryText);

// Searches bankText for the lines whose question contains the query (a regular-expression
// fragment) and fills list with one row per new question: match number, question, answer.
// Returns the count label's new text ("<rows> 条"), or nullopt when the pattern is invalid;
// then the list is left empty and the label keeps its text.
std::optional<Text> RunQuerySearch(RegexObject& matcher, const Text& bankText,
                                   const Text& queryText, ResultListModel& list);

}  // namespace quivella
