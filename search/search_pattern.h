// The search pattern a query is searched with, what the query's syntax tree tells about where
// its matches lie, and the prefilter's finding of the lines that hold the query's literal.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "regex/regex_literal.h"
#include "regex/regex_matcher.h"
#include "regex/regex_syntax.h"
#include "search/line_rule.h"

namespace quivella {

// The unit a typed character without a code page 936 form stands for in the search pattern.
// The query text holds it as kUnmappableQueryChar, a character of the code page's user-defined
// area that a bank file may hold as well; the search reads it as a lone surrogate instead, which
// no bank holds (code page 936 text becomes whole characters of the Basic Multilingual Plane, or
// U+FFFD), so it matches nothing, whatever the bank. A typed U+E4C6, the user-defined character
// itself, cannot be told from it in the query text and matches nothing too.
inline constexpr char16_t kUnmappableUnit = u'\xDFFF';

// The pattern a query is searched with. Its question group, group 1, holds .*, the query as a
// group of its own, .*\? ; the answer group (.*) and \n follow. The query is parsed by itself,
// so a "|" or a group in it stays inside the question, its groups number on from 2 and its
// back-references keep meaning its own groups.
struct SearchPattern {
  std::u16string text;  // "(.*(?:" + query + ").*\?)(.*)\n", what the pattern is shown as
  std::shared_ptr<const regex::ParsedPattern> tree;
  int answerGroup = 2;  // the last group
  // Whether the query cannot take a line feed: then a match lies within one line, from its start
  // to its line feed, its question up to the line's last "?".
  bool withinLine = false;
  // Literal text that every line with a match holds, when withinLine: only the lines that hold
  // it need the pattern run over them. Nothing when no such text is known.
  std::optional<regex::Literal> lineLiteral;
  // What a line must hold for the pattern to match it, when withinLine and that can be told
  // without running the pattern (LineRule); the empty query asks only for a "?".
  std::optional<LineRule> lineRule;
  // The line rule as literal units, when it is one run of them (a query of literal characters,
  // each letter widened to the units the matcher takes for it with letter case ignored): a line
  // then matches exactly when the literal starts in it and ends at or before its last "?".
  std::optional<regex::Literal> plainLiteral;
};

// Builds the search pattern for queryText; nullopt when the query is not a valid pattern.
std::optional<SearchPattern> BuildSearchPattern(const Text& queryText);

// The lines that hold a literal: where the search pattern's matches lie when its query cannot
// take a line feed. Such a match starts at a line start (its .* takes whatever comes before the
// query) and ends with the line's line feed, and every match holds the literal.
class LinesHolding : public regex::MatchRegions {
 public:
  explicit LinesHolding(const regex::Literal& needle) : literal(needle) {}

  std::optional<Region> Next(std::u16string_view subject, std::size_t from) const override;

 private:
  const regex::Literal& literal;
  // The literal set out for the subject last asked about, since a search asks about one subject
  // again and again; so one search at a time.
  mutable std::optional<regex::LiteralFinder> finder;
  mutable std::u16string_view finderSubject;
};

}  // namespace quivella
