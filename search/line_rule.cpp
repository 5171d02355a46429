// The line rule of a query: its pieces from the syntax tree, and the scan of a line.
#include "search/line_rule.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <map>
#include <span>
#include <utility>

namespace quivella {
namespace {

using regex::Node;
using regex::NodeKind;
using Place = LineRule::Place;
using Piece = LineRule::Piece;

// The most places a rule's pieces hold; a longer query is a long run (LineRule::LongRun) or runs
// its pattern. It bounds the scan of a line to this many comparisons per unit.
constexpr std::size_t kMaxPlaces = 64;
// The most units of a class whose case the matcher widens that a place lists; each is asked of
// the matcher once per thread.
constexpr std::size_t kMaxClassUnits = 64;

// Returns the items of a sequence: node itself, or its children one after another when it is a
// sequence or a group, those flattened in turn. Empty nodes drop out.
void Flatten(const Node& node, std::vector<const Node*>& items) {
  switch (node.kind) {
    case NodeKind::kEmpty:
      return;
    case NodeKind::kConcat:
      for (const Node& child : node.children) {
        Flatten(child, items);
      }
      return;
    case NodeKind::kGroup:
    case NodeKind::kCapture:
      Flatten(node.children.front(), items);
      return;
    default:
      items.push_back(&node);
      return;
  }
}

// Returns the place of a class.
std::optional<Place> ClassPlace(const Node& node) {
  Place place;
  if (!node.foldCase) {
    place.kind = Place::Kind::kSet;  // closed under case folding: taken as it stands
    place.set = node.set;
    place.negated = node.negated;
    return place;
  }
  std::size_t count = 0;
  for (const auto& [first, last] : node.set.Ranges()) {
    count += static_cast<std::size_t>(last - first) + 1;
  }
  if (count > kMaxClassUnits) {
    return std::nullopt;
  }
  // With letter case ignored a class takes every unit that one of its members matches.
  regex::UnitClass units;
  for (const auto& [first, last] : node.set.Ranges()) {
    for (char32_t unit = first; unit <= last; ++unit) {
      std::optional<regex::UnitClass> matching =
          regex::MatchingUnits(static_cast<char16_t>(unit), /*ignoreCase=*/true);
      if (!matching) {
        return std::nullopt;
      }
      units.insert(units.end(), matching->begin(), matching->end());
    }
  }
  std::sort(units.begin(), units.end());
  units.erase(std::unique(units.begin(), units.end()), units.end());
  if (!node.negated) {
    place.units = std::move(units);
    return place;
  }
  place.kind = Place::Kind::kSet;
  place.negated = true;
  for (const char16_t unit : units) {
    place.set.Add(unit);
  }
  if (place.set.Ranges().size() == 1 &&
      place.set.Ranges().front() == regex::CharSet::Range{u'\n', u'\n'}) {
    place.kind = Place::Kind::kAny;  // [^\n]
  }
  return place;
}

// Appends the places of node, which matches a fixed number of units, to piece; false when node
// is not of that shape or the piece grows past kMaxPlaces.
bool AppendFixed(const Node& node, Piece& piece) {
  switch (node.kind) {
    case NodeKind::kEmpty:
      return true;
    case NodeKind::kLiteral: {
      std::optional<regex::UnitClass> units = regex::MatchingUnits(node.unit, /*ignoreCase=*/true);
      if (!units) {
        return false;  // a letter whose other cases are not known: the pattern's run decides
      }
      Place place;
      place.units = std::move(*units);
      piece.push_back(std::move(place));
      break;
    }
    case NodeKind::kAnyButNewline: {
      Place place;
      place.kind = Place::Kind::kAny;
      piece.push_back(std::move(place));
      break;
    }
    case NodeKind::kSet: {
      std::optional<Place> place = ClassPlace(node);
      if (!place) {
        return false;
      }
      piece.push_back(std::move(*place));
      break;
    }
    case NodeKind::kGroup:
    case NodeKind::kCapture:
      return AppendFixed(node.children.front(), piece);
    case NodeKind::kConcat:
      return std::all_of(node.children.begin(), node.children.end(),
                         [&piece](const Node& child) { return AppendFixed(child, piece); });
    case NodeKind::kAlternation: {
      // Alternatives of one listed place each are one place that lists them all.
      Place merged;
      for (const Node& child : node.children) {
        Piece one;
        if (!AppendFixed(child, one) || one.size() != 1 ||
            one.front().kind != Place::Kind::kUnits) {
          return false;
        }
        merged.units.insert(merged.units.end(), one.front().units.begin(), one.front().units.end());
      }
      std::sort(merged.units.begin(), merged.units.end());
      merged.units.erase(std::unique(merged.units.begin(), merged.units.end()), merged.units.end());
      piece.push_back(std::move(merged));
      break;
    }
    case NodeKind::kRepeat: {
      if (node.min != node.max) {
        return false;
      }
      const std::size_t before = piece.size();
      if (node.min == 0 || !AppendFixed(node.children.front(), piece)) {
        return node.min == 0;
      }
      // Every iteration appends the same places as the first.
      const std::size_t width = piece.size() - before;
      if (width == 0) {
        return true;
      }
      if (before + width * static_cast<std::size_t>(node.min) > kMaxPlaces) {
        return false;
      }
      const Piece once(piece.begin() + static_cast<std::ptrdiff_t>(before), piece.end());
      for (int i = 1; i < node.min; ++i) {
        piece.insert(piece.end(), once.begin(), once.end());
      }
      break;
    }
    default:
      return false;  // assertions and back-references
  }
  return piece.size() <= kMaxPlaces;
}

// Appends count copies of the places of node to piece.
bool AppendRepeated(const Node& node, int count, Piece& piece) {
  Node fixed;
  fixed.kind = NodeKind::kRepeat;
  fixed.min = count;
  fixed.max = count;
  fixed.children.push_back(node);
  return AppendFixed(fixed, piece);
}

// Tells whether node is any unit but a line feed.
bool IsAny(const Node& node) {
  Piece piece;
  return AppendFixed(node, piece) && piece.size() == 1 && piece.front().kind == Place::Kind::kAny;
}

// Sets out how place answers Holds.
void SetOutHolds(Place& place) {
  switch (place.kind) {
    case Place::Kind::kAny:
      return;
    case Place::Kind::kUnits:
      if (place.units.size() <= place.few.size()) {
        place.few.fill(place.units.front());
        std::copy(place.units.begin(), place.units.end(), place.few.begin());
        place.isFew = true;
        return;
      }
      place.bits.assign(0x10000 / 64, 0);
      for (const char16_t unit : place.units) {
        place.bits[unit >> 6] |= std::uint64_t{1} << (unit & 63);
      }
      return;
    case Place::Kind::kSet:
      place.bits.assign(0x10000 / 64, place.negated ? ~std::uint64_t{0} : 0);
      for (const auto& [first, last] : place.set.Ranges()) {
        for (char32_t unit = first; unit <= last; ++unit) {
          place.bits[unit >> 6] ^= std::uint64_t{1} << (unit & 63);
        }
      }
      return;
  }
}

}  // namespace

std::optional<LineRule> LineRule::Of(const Node& query) {
  std::vector<const Node*> items;
  Flatten(query, items);
  // A repeat that may match nothing, at either end, asks nothing of the line.
  const auto optional = [](const Node* item) {
    return item->kind == NodeKind::kRepeat && item->min == 0;
  };
  std::size_t begin = 0;
  std::size_t end = items.size();
  while (begin < end && optional(items[begin])) {
    ++begin;
  }
  while (end > begin && optional(items[end - 1])) {
    --end;
  }
  if (end - begin > kMaxPlaces) {
    if (std::optional<LineRule> run =
            LongRunOf(std::span<const Node* const>(items).subspan(begin, end - begin))) {
      return run;
    }
  }
  LineRule rule;
  Piece piece;
  std::size_t slack = kAnyRun;  // before piece
  std::size_t places = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const Node& item = *items[i];
    if (item.kind == NodeKind::kRepeat && item.min != item.max) {
      const Node& atom = item.children.front();
      if (i == begin || i + 1 == end) {
        // At an end of the query a repeat asks what its shortest form asks.
        if (!AppendRepeated(atom, item.min, piece)) {
          return std::nullopt;
        }
      } else if (IsAny(atom)) {
        // A run of any units: its shortest form ends this piece, and the next one may stand up
        // to the rest of the run after it (anywhere, for a run without a bound).
        if (!AppendRepeated(atom, item.min, piece)) {
          return std::nullopt;
        }
        const std::size_t more =
            item.max == regex::kUnbounded ? kAnyRun : static_cast<std::size_t>(item.max - item.min);
        if (!piece.empty()) {
          places += piece.size();
          rule.pieces.push_back(std::move(piece));
          rule.slacks.push_back(slack);
          piece.clear();
          slack = more;
        } else if (slack != kAnyRun) {
          slack = more == kAnyRun ? kAnyRun : slack + more;  // runs one after another
        }
      } else {
        return std::nullopt;
      }
    } else if (!AppendFixed(item, piece)) {
      return std::nullopt;
    }
    if (places + piece.size() > kMaxPlaces) {
      return std::nullopt;
    }
  }
  if (!piece.empty()) {
    rule.pieces.push_back(std::move(piece));
    rule.slacks.push_back(slack);
  }
  for (Piece& each : rule.pieces) {
    for (Place& place : each) {
      SetOutHolds(place);
    }
  }
  return rule;
}

std::optional<LineRule> LineRule::LongRunOf(std::span<const Node* const> items) {
  auto run = std::make_shared<LongRun>();
  while (!items.empty() && items.front()->kind == NodeKind::kAnyButNewline) {
    ++run->before;
    items = items.subspan(1);
  }
  while (!items.empty() && items.back()->kind == NodeKind::kAnyButNewline) {
    ++run->after;
    items = items.subspan(0, items.size() - 1);
  }
  // Numbers the positions by their units. A map from units to number would do as well; the
  // numbers of the units are looked up for every unit of a line anyway.
  run->numberOf.assign(0x10000, 0);
  std::map<regex::UnitClass, std::uint32_t> numbers;
  run->numbers.reserve(items.size());
  for (const Node* item : items) {
    if (item->kind != NodeKind::kLiteral) {
      return std::nullopt;
    }
    std::optional<regex::UnitClass> units = regex::MatchingUnits(item->unit, /*ignoreCase=*/true);
    if (!units) {
      return std::nullopt;
    }
    const auto [it, added] =
        numbers.emplace(std::move(*units), static_cast<std::uint32_t>(numbers.size() + 1));
    if (added) {
      for (const char16_t unit : it->first) {
        if (run->numberOf[unit] != 0) {
          return std::nullopt;  // units of two positions overlap: no numbering tells them apart
        }
        run->numberOf[unit] = it->second;
      }
    }
    run->numbers.push_back(it->second);
  }
  const std::vector<std::uint32_t>& literal = run->numbers;
  run->borders.assign(literal.size(), 0);
  for (std::size_t k = 1, border = 0; k < literal.size(); ++k) {
    while (border > 0 && literal[k] != literal[border]) {
      border = run->borders[border - 1];
    }
    if (literal[k] == literal[border]) {
      ++border;
    }
    run->borders[k] = static_cast<std::uint32_t>(border);
  }
  LineRule rule;
  rule.longRun = std::move(run);
  return rule;
}

bool LineRule::LongRunMatches(std::u16string_view question) const {
  const LongRun& run = *longRun;
  const std::size_t length = run.numbers.size();
  if (question.size() < run.before + length + run.after) {
    return false;
  }
  if (length == 0) {
    return true;
  }
  // The literal must start at or after `before` and end at or before `after` units from the end:
  // it is looked for in that stretch alone.
  const std::u16string_view stretch =
      question.substr(run.before, question.size() - run.before - run.after);
  std::size_t matched = 0;  // positions of the literal that the units so far end with
  for (const char16_t unit : stretch) {
    const std::uint32_t number = run.numberOf[unit];
    while (matched > 0 && run.numbers[matched] != number) {
      matched = run.borders[matched - 1];
    }
    if (run.numbers[matched] == number) {
      if (++matched == length) {
        return true;
      }
    }
  }
  return false;
}

std::optional<regex::Literal> LineRule::AsLiteral() const {
  if (longRun) {
    return std::nullopt;
  }
  if (pieces.empty()) {
    return regex::Literal{};
  }
  return pieces.size() == 1 ? PieceAsLiteral(0) : std::nullopt;
}

bool LineRule::PieceBeginsWith(std::size_t piece, const regex::Literal& literal) const {
  const Piece& places = pieces[piece];
  if (literal.positions.size() > places.size()) {
    return false;
  }
  for (std::size_t k = 0; k < literal.positions.size(); ++k) {
    if (places[k].kind != Place::Kind::kUnits || places[k].units != literal.positions[k]) {
      return false;
    }
  }
  return true;
}

std::optional<regex::Literal> LineRule::PieceAsLiteral(std::size_t piece) const {
  regex::Literal literal;
  for (const Place& place : pieces[piece]) {
    if (place.kind != Place::Kind::kUnits || place.units.size() > kMaxListedUnits) {
      return std::nullopt;
    }
    literal.positions.push_back(place.units);
  }
  return literal;
}

namespace {

// Tells whether piece stands in question at at; it must fit there.
inline bool StandsAt(const Piece& piece, std::u16string_view question, std::size_t at) {
  if (!piece.front().Holds(question[at])) {
    return false;
  }
  std::size_t k = 1;
  while (k < piece.size() && piece[k].Holds(question[at + k])) {
    ++k;
  }
  return k == piece.size();
}

// The questions whose chains keep their places on the stack; a longer one takes the heap, as
// much as it finds places.
constexpr std::size_t kShortQuestion = 256;

// Places in a question, added in ascending order: on the stack for a short question, which holds
// fewer places than kShortQuestion, or growing as they come.
struct ShortList {
  std::array<std::uint32_t, kShortQuestion> items;
  std::size_t count = 0;
  void Clear() { count = 0; }
  void Add(std::uint32_t place) {
    assert(count < items.size());  // a question of fewer units has fewer places
    items[count++] = place;
  }
  std::size_t Size() const { return count; }
  std::uint32_t operator[](std::size_t k) const { return items[k]; }
};

struct LongList {
  std::vector<std::uint32_t> items;
  void Clear() { items.clear(); }
  void Add(std::uint32_t place) { items.push_back(place); }
  std::size_t Size() const { return items.size(); }
  std::uint32_t operator[](std::size_t k) const { return items[k]; }
};

// Returns where chain, each piece after the one before within its slack, ends at the earliest in
// question, its first piece starting at or after from. lists hold the places where the pieces so
// far can end, ascending, and those of the next piece.
template <typename List>
std::optional<std::size_t> ChainEnd(std::span<const Piece> chain,
                                    std::span<const std::size_t> slacks,
                                    std::u16string_view question, std::size_t from,
                                    std::array<List, 2>& lists) {
  List* ends = &lists[0];
  List* next = &lists[1];
  const Piece& head = chain.front();
  for (std::size_t at = from; at + head.size() <= question.size(); ++at) {
    if (StandsAt(head, question, at)) {
      ends->Add(static_cast<std::uint32_t>(at + head.size()));
    }
  }
  for (std::size_t k = 1; k < chain.size() && ends->Size() > 0; ++k) {
    const Piece& piece = chain[k];
    if (question.size() < piece.size()) {
      return std::nullopt;
    }
    // A place is open when the latest end at or before it lies within the slack.
    const std::size_t count = ends->Size();
    const std::size_t final =
        std::min(question.size() - piece.size(), std::size_t{(*ends)[count - 1]} + slacks[k]);
    next->Clear();
    std::size_t latest = 0;
    for (std::size_t at = (*ends)[0]; at <= final; ++at) {
      while (latest + 1 < count && (*ends)[latest + 1] <= at) {
        ++latest;
      }
      if (at - (*ends)[latest] <= slacks[k] && StandsAt(piece, question, at)) {
        next->Add(static_cast<std::uint32_t>(at + piece.size()));
      }
    }
    std::swap(ends, next);
  }
  return ends->Size() > 0 ? std::optional<std::size_t>((*ends)[0]) : std::nullopt;
}

}  // namespace

bool LineRule::Matches(std::u16string_view beforeMark, std::size_t firstFrom) const {
  if (longRun) {
    return LongRunMatches(beforeMark);
  }
  // The earliest end of a piece, or of a chain, leaves the most room for the pieces after it.
  const std::u16string_view question = beforeMark;
  std::size_t from = firstFrom;
  for (std::size_t first = 0; first < pieces.size();) {
    std::size_t last = first + 1;
    while (last < pieces.size() && slacks[last] != kAnyRun) {
      ++last;
    }
    if (last > first + 1) {
      const std::optional<std::size_t> end = EarliestEnd(first, last, question, from);
      if (!end) {
        return false;
      }
      from = *end;
      first = last;
      continue;
    }
    const Piece& piece = pieces[first];
    if (question.size() < piece.size()) {
      return false;
    }
    const std::size_t final = question.size() - piece.size();
    std::size_t at = from;
    while (at <= final && !StandsAt(piece, question, at)) {
      ++at;
    }
    if (at > final) {
      return false;
    }
    from = at + piece.size();
    first = last;
  }
  return true;
}

std::optional<std::size_t> LineRule::EarliestEnd(std::size_t first, std::size_t last,
                                                 std::u16string_view question,
                                                 std::size_t from) const {
  const std::span<const Piece> chain(pieces.data() + first, last - first);
  const std::span<const std::size_t> chainSlacks(slacks.data() + first, last - first);
  if (question.size() < kShortQuestion) {
    std::array<ShortList, 2> lists;
    return ChainEnd(chain, chainSlacks, question, from, lists);
  }
  std::array<LongList, 2> lists;
  return ChainEnd(chain, chainSlacks, question, from, lists);
}

}  // namespace quivella
