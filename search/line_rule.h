// What a line must hold for a query's search pattern to match it, for the queries where that can
// be told without running the pattern.
//
// The search pattern matches a line exactly when the query has a match in the line that ends at
// or before the line's last "?" (its .* parts take whatever comes before and after, and cannot
// cross a line feed). Only whether such a match exists matters, not where it lies: a line's row
// is the line itself. For a query made of pieces of fixed length, one after another or apart by
// any run of units (.* and the like), that is a plain scan of the line: each piece where it
// first stands after the one before, the last ending at or before the "?". Pieces apart by a run
// of a bounded length (.{1,3}) form a chain, and the chain's earliest end is found instead: the
// places where each of its pieces can end, piece after piece, over the line once per piece. A
// repeat at either end of the query counts as its shortest form, since a match of the longer ones
// holds it within the same stretch: "是谁?" asks what "是" asks, "\d+年" what "\d年" asks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "regex/regex_literal.h"
#include "regex/regex_syntax.h"

namespace quivella {

class LineRule {
 public:
  // The units one place of a piece takes: a few units listed, any unit but a line feed, or the
  // members (or, negated, the non-members) of a class whose case the matcher never widens.
  struct Place {
    enum class Kind : std::uint8_t { kUnits, kAny, kSet };
    Kind kind = Kind::kUnits;
    regex::UnitClass units;  // kUnits: ascending
    regex::CharSet set;      // kSet
    bool negated = false;    // kSet

    // How Holds answers, set when the rule is made: up to four listed units, the first repeated
    // to fill four, compared without a loop; any other listed units or class as a bit per unit.
    std::array<char16_t, 4> few{};
    bool isFew = false;
    std::vector<std::uint64_t> bits;

    bool Holds(char16_t unit) const {
      if (isFew) {
        return (unit == few[0]) | (unit == few[1]) | (unit == few[2]) | (unit == few[3]);
      }
      if (kind == Kind::kAny) {
        return unit != u'\n';
      }
      return (bits[unit >> 6] >> (unit & 63) & 1) != 0;
    }
  };
  using Piece = std::vector<Place>;

  // Returns the rule of query, a syntax tree that cannot take a line feed, parsed with letter
  // case ignored; nullopt when the query is not of that shape (assertions, back-references,
  // alternatives of more than one unit, repeats of a varying count inside it other than of any
  // unit, wide classes with letters) and only the pattern's run can tell its lines.
  static std::optional<LineRule> Of(const regex::Node& query);

  // Between two pieces, any number of units but a line feed.
  static constexpr std::size_t kAnyRun = SIZE_MAX;

  // The pieces, in order; none is empty. No pieces (and no long run): every line with a "?"
  // matches.
  const std::vector<Piece>& Pieces() const { return pieces; }
  // The most units that may stand between the piece before piece and piece: kAnyRun, or a bound
  // (0 for pieces apart by nothing more than the places they end and start with). kAnyRun for
  // the first piece.
  std::size_t Slack(std::size_t piece) const { return slacks[piece]; }

  // Returns the rule as one literal, when it is a single piece of listed units of at most
  // kMaxListedUnits each: then a line matches exactly when the literal starts in it and ends at
  // or before its last "?", and the literal search finds those places fastest.
  std::optional<regex::Literal> AsLiteral() const;

  // Whether the rule is a long run (see LongRun): it has no pieces, and only Matches tells its
  // lines.
  bool IsLongRun() const { return longRun != nullptr; }

  // Tells whether a piece's first places list the units of literal's positions, one for one:
  // then the piece stands nowhere before the first place of the literal.
  bool PieceBeginsWith(std::size_t piece, const regex::Literal& literal) const;

  // Tells whether a line matches, given its units before its last "?": every piece must end at
  // or before that "?". The first piece is looked for from firstFrom on, when the caller knows
  // it stands nowhere before.
  bool Matches(std::u16string_view beforeMark, std::size_t firstFrom = 0) const;

 private:
  // The widest position AsLiteral hands to the literal search.
  static constexpr std::size_t kMaxListedUnits = 4;

  // Returns a piece as one literal, when it is a run of listed units of at most kMaxListedUnits
  // each.
  std::optional<regex::Literal> PieceAsLiteral(std::size_t piece) const;
  // Returns where the pieces [first, last), each after the one before within its slack, end at
  // the earliest in question, the first piece starting at or after from; nullopt when they stand
  // nowhere so.
  std::optional<std::size_t> EarliestEnd(std::size_t first, std::size_t last,
                                         std::u16string_view question, std::size_t from) const;

  // A query of more places than a rule's pieces hold (a pasted question), when it is one run of
  // literal units with any units (".") before and after it: such a query needs no pattern, which
  // the engine might refuse as too large. A line matches when its question holds the literal
  // with at least `before` units before it and `after` units after it. The literal's positions
  // are numbered by their units: positions with the same units get the same number, and a unit
  // belongs to at most one position's units (with letter case ignored every unit's matching
  // units are its case class), so a unit of the line stands in a position exactly when their
  // numbers are equal, and one pass over the line with the literal's borders finds it.
  struct LongRun {
    std::size_t before = 0;
    std::size_t after = 0;
    std::vector<std::uint32_t> numbers;  // one per position of the literal, from 1
    // borders[k]: the length of the longest proper prefix of the first k + 1 positions that is
    // also their suffix.
    std::vector<std::uint32_t> borders;
    std::vector<std::uint32_t> numberOf;  // one per UTF-16 unit: its position's number, or 0
  };
  // Returns the rule of a query's items when they are a long run; nullopt otherwise.
  static std::optional<LineRule> LongRunOf(std::span<const regex::Node* const> items);
  // Tells whether question, a line's units before its last "?", holds the long run.
  bool LongRunMatches(std::u16string_view question) const;

  std::vector<Piece> pieces;
  std::vector<std::size_t> slacks;         // one per piece
  std::shared_ptr<const LongRun> longRun;  // shared: a search pattern is copied now and then
};

}  // namespace quivella
