// The row collection of a search and its two duplicate tests.
#include "search/row_collection.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quivella {
namespace {

// The questions listed so far, as their texts, with a hash table of their "?"-ended prefixes.
// A question q is listed already when a listed question begins with q. Every question of the
// search ends with "?", so that is when q equals the part of a listed question up to one of its
// own "?": the table holds those parts, and the test is one look-up. Parts are held as places
// in the collection's own text buffer, so the table stays right when the buffer moves. The texts
// are the questions' units when the bank's units compare as its bytes do, else their bytes.
template <typename Char>
class ListedTexts {
 public:
  using View = std::basic_string_view<Char>;

  // Tells whether a listed question begins with the question at the end of texts, from offset
  // on; lists it when not, and forgets it when so.
  bool ListLast(std::size_t offset) {
    const std::size_t length = texts.size() - offset;
    const View question = ViewOf({offset, length});
    if (question.empty() || question.back() != '?' ? AnyBeginsWithSlowly(question)
                                                   : Find(question, Hash(question))) {
      texts.resize(offset);
      return true;
    }
    questions.push_back({offset, length});
    for (std::size_t end = question.find('?'); end != std::string_view::npos;
         end = question.find('?', end + 1)) {
      const View part = question.substr(0, end + 1);
      const std::uint64_t hash = Hash(part);
      if (!Find(part, hash)) {
        parts.push_back({offset, end + 1});
        Insert(hash, parts.size());
      }
    }
    return false;
  }

  std::basic_string<Char> texts;  // the listed questions, one after another

 private:
  struct Part {
    std::size_t offset;
    std::size_t length;
  };

  static std::uint64_t Hash(View text) { return std::hash<View>{}(text); }
  static std::uint64_t Tag(std::uint64_t hash) { return hash >> 32 << 32; }

  View ViewOf(const Part& part) const { return View(texts).substr(part.offset, part.length); }

  // A slot is free (0), or holds the upper half of a part's hash and the part's number from 1.
  bool Find(View text, std::uint64_t hash) const {
    if (table.empty()) {
      return false;
    }
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint64_t slot = table[i];
      if (slot == 0) {
        return false;
      }
      if ((slot & ~std::uint64_t{0xFFFFFFFF}) == Tag(hash) &&
          ViewOf(parts[(slot & 0xFFFFFFFF) - 1]) == text) {
        return true;
      }
    }
  }

  void Insert(std::uint64_t hash, std::size_t number) {
    if (2 * parts.size() > table.size()) {
      Grow();
    } else {
      Place(Tag(hash) | number, hash);
    }
  }

  void Place(std::uint64_t slot, std::uint64_t hash) {
    const std::size_t mask = table.size() - 1;
    std::size_t i = hash & mask;
    while (table[i] != 0) {
      i = (i + 1) & mask;
    }
    table[i] = slot;
  }

  // Doubles the table (placing every part again), keeping it at most half full.
  void Grow() {
    table.assign(std::max<std::size_t>(64, table.size() * 2), 0);
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::uint64_t hash = Hash(ViewOf(parts[k]));
      Place(Tag(hash) | (k + 1), hash);
    }
  }

  bool AnyBeginsWithSlowly(View question) const {
    for (const Part& listed : questions) {
      if (ViewOf(listed).starts_with(question)) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::uint64_t> table;
  std::vector<Part> parts;
  std::vector<Part> questions;  // for the slow test only
};

}  // namespace

// The listed texts of a collection: units, or bytes when the bank's units do not compare as
// its bytes do.
struct RowCollector::ListedTexts {
  std::optional<quivella::ListedTexts<char16_t>> units;
  std::optional<quivella::ListedTexts<char>> bytes;
};

RowCollector::RowCollector(std::shared_ptr<const BankIndex> bankIndex, bool byText)
    : index(std::move(bankIndex)), rows(index) {
  if (byText || !index->HasQuestions()) {
    listedTexts = std::make_unique<ListedTexts>();
    if (index->Bank().exact) {
      listedTexts->units.emplace();
    } else {
      listedTexts->bytes.emplace();
    }
  } else {
    listedParts.assign((index->PartCount() + 63) / 64, 0);
  }
}

RowCollector::~RowCollector() = default;

bool RowCollector::ListText(UnitSpan question) {
  const ConvertedText& bank = index->Bank();
  if (listedTexts->units) {
    const std::size_t offset = listedTexts->units->texts.size();
    listedTexts->units->texts.append(
        bank.Units().substr(question.begin, question.end - question.begin));
    return listedTexts->units->ListLast(offset);
  }
  const std::size_t offset = listedTexts->bytes->texts.size();
  bank.AppendText(question.begin, question.end, listedTexts->bytes->texts);
  return listedTexts->bytes->ListLast(offset);
}

void RowCollector::AddSharedLine(std::uint32_t number, std::uint32_t line) {
  if (listedTexts) {
    if (!ListText({index->LineStart(line), std::size_t{index->LastMark(line)} + 1})) {
      rows.AddLine(number, line);
    }
    return;
  }
  const std::span<const std::uint32_t> parts = index->Parts(line);
  const std::uint32_t own = parts.back();
  if ((listedParts[own / 64] >> (own % 64) & 1) != 0) {
    return;  // a listed question begins with this one
  }
  for (const std::uint32_t part : parts) {
    listedParts[part / 64] |= std::uint64_t{1} << (part % 64);
  }
  rows.AddLine(number, line);
}

void RowCollector::AddMatch(std::uint32_t number, UnitSpan question, UnitSpan answer) {
  if (!ListText(question)) {
    rows.AddMatch(number, question, answer);
  }
}

}  // namespace quivella
