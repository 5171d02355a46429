// The memory of recent searches over one bank text: what a search found, kept as row
// references into the bank, so that a query searched a moment ago (after a backspace, say) is
// listed again without a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "search/result_rows.h"

namespace quivella {

// The rows and the count label of one search.
struct SearchResult {
  std::shared_ptr<const ResultRows> rows;  // never null
  Text label;                              // "<rows> 条"
  int matches = 0;                         // the matches found, listed or not
};

// Keeps the last searches over one bank text, and the empty query's (which lists the whole bank)
// as long as the bank. A row takes 8 bytes whatever its texts' length (a match over several lines
// 12 more), so even a quarter of a million rows take 2 MB.
class SearchMemory {
 public:
  // The searches kept besides the empty query, most recent first, and the memory their rows
  // may take.
  static constexpr std::size_t kRecent = 8;
  static constexpr std::size_t kMaxRecentBytes = std::size_t{16} << 20;

  struct Search {
    Text query;
    SearchResult result;
  };

  // Returns the search of query remembered for the bank of bankVersion; nullptr when there is
  // none. A bankVersion other than the last one forgets everything.
  const Search* Recall(std::uint64_t bankVersion, const Text& query);
  // Keeps a search over the bank of bankVersion.
  void Keep(std::uint64_t bankVersion, Search search);

 private:
  void SwitchTo(std::uint64_t version);

  std::uint64_t bankVersion = 0;
  std::optional<Search> empty;  // the empty query's, kept as long as the bank
  std::vector<Search> recent;   // the others, most recent first
};

}  // namespace quivella
