// Literal text in a syntax tree, and a fast search for it: what a prefilter needs to skip the
// parts of a subject where a pattern cannot match.
//
// RequiredLiteral finds a run of literal units that every match of a node must contain, each
// unit widened to the units it matches under the pattern's letter-case setting (asked of the
// matcher itself, so it agrees with matching exactly). FindLiteral looks for such a run over
// UTF-16 units, several units at a time. Neither decides where a match may start: that is the
// caller's knowledge of its own pattern.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "regex/regex_syntax.h"

namespace quivella::regex {

// The units one position of a literal may hold, ascending; never empty.
using UnitClass = std::vector<char16_t>;

// A run of literal positions.
struct Literal {
  std::vector<UnitClass> positions;
  bool operator==(const Literal&) const = default;
};

// Returns the units that unit matches as a literal, under IgnoreCase when ignoreCase is set:
// the unit itself and, caselessly, every unit the matcher takes for it; nothing when the matcher
// could not tell, and then a literal holding unit promises nothing.
std::optional<UnitClass> MatchingUnits(char16_t unit, bool ignoreCase);

// Returns the longest run of literal units that every match of node contains, one after another;
// nullopt when no such run is known (only an empty run could be promised).
std::optional<Literal> RequiredLiteral(const Node& node, bool ignoreCase);

// Tells whether node may consume or look at a line feed anywhere: a literal or escape for it, or
// a class that holds it (negated classes, \s, \D, \W, \S). A node that cannot keeps every match,
// lookaheads included, inside one line.
bool CanMatchLineFeed(const Node& node);

// Returns where the first occurrence of literal at or after from starts in units, or npos.
// literal must not be empty.
std::size_t FindLiteral(std::u16string_view units, const Literal& literal, std::size_t from);

// A literal set out for many searches over one subject: what FindLiteral finds, without choosing
// and setting out the literal's anchor again at every search. units and literal must outlive it.
class LiteralFinder {
 public:
  LiteralFinder(std::u16string_view units, const Literal& literal);
  ~LiteralFinder();
  LiteralFinder(const LiteralFinder&) = delete;
  LiteralFinder& operator=(const LiteralFinder&) = delete;

  // Returns FindLiteral(units, literal, from).
  std::size_t Find(std::size_t from) const;

  // The fewest places a batch holds that lets it take a whole stretch of the scan at a time.
  static constexpr std::size_t kMinBatch = 64;
  struct Batch {
    std::size_t count;  // places written
    std::size_t next;   // where the next batch starts; npos when the subject's end was reached
  };
  // Writes the places at or after from where the literal stands to places, in order, as many as
  // fit: what Find returns, again and again from one past its last result, until npos. Every place
  // before next is written, so the next batch goes on from there. Takes a stretch of the scan at
  // a time when places holds at least kMinBatch; one place at a time otherwise.
  Batch FindMany(std::size_t from, std::span<std::size_t> places) const;

 private:
  struct SetOutScan;
  std::unique_ptr<SetOutScan> setOut;
};

}  // namespace quivella::regex
