// The row collection of a search: its matches in order, each listed only when its question is
// new, that is when no question listed before begins with it, byte for byte.
//
// A match on one line, the common case, is tested by the bank's question index: the numbers of
// the listed questions' parts are marked in a bit array, and the new question is listed when its
// own number is unmarked. A question over several lines, or any question of a bank without the
// index, is tested by its text instead, against a hash table of the listed questions' parts that
// the collection builds for itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/bank_index.h"
#include "search/result_rows.h"

namespace quivella {

class RowCollector {
 public:
  // Collects rows into the bank of index. byText makes every match tested by its text, as a
  // search whose matches may lie over several lines needs; a bank without the question index
  // is always tested so.
  RowCollector(std::shared_ptr<const BankIndex> index, bool byText);
  ~RowCollector();
  RowCollector(const RowCollector&) = delete;
  RowCollector& operator=(const RowCollector&) = delete;

  bool ByText() const { return listedTexts != nullptr; }
  // Adds match number, which lies on line: its question is the line's up to its last "?", and
  // its answer the rest up to the line feed. A line is added at most once.
  void AddLine(std::uint32_t number, std::uint32_t line) {
    // A question that shares no part with another is new, and marks nothing another question
    // is tested by.
    if (!listedTexts && index->IsLoneQuestion(line)) {
      rows.AddLine(number, line);
    } else {
      AddSharedLine(number, line);
    }
  }
  // Adds match number with its question and answer as units; only when ByText().
  void AddMatch(std::uint32_t number, UnitSpan question, UnitSpan answer);
  // Makes room for count rows.
  void Reserve(std::size_t count) { rows.Reserve(count); }
  // Hands out the rows listed, giving back the room made for rows never added when that is
  // most of it.
  ResultRows TakeRows() {
    rows.Fit();
    return std::move(rows);
  }

 private:
  struct ListedTexts;
  // AddLine for a line the duplicate test has to look at.
  void AddSharedLine(std::uint32_t number, std::uint32_t line);
  // Tells whether a listed question begins with the question of units; lists it when not.
  bool ListText(UnitSpan question);

  std::shared_ptr<const BankIndex> index;
  ResultRows rows;
  std::vector<std::uint64_t> listedParts;  // a bit per part number of the question index
  std::unique_ptr<ListedTexts> listedTexts;
};

}  // namespace quivella
