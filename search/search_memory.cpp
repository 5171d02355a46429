// The memory of recent searches.
#include "search/search_memory.h"

#include <algorithm>
#include <utility>

namespace quivella {

// Any change of version forgets every kept search, so a search is never recalled against another
// version.
void SearchMemory::SwitchTo(std::uint64_t version) {
  if (version != bankVersion) {
    bankVersion = version;
    empty.reset();
    recent.clear();
  }
}

const SearchMemory::Search* SearchMemory::Recall(std::uint64_t version, const Text& query) {
  SwitchTo(version);
  if (query.empty()) {
    return empty ? &*empty : nullptr;
  }
  const auto it = std::find_if(recent.begin(), recent.end(),
                               [&](const Search& search) { return search.query == query; });
  if (it == recent.end()) {
    return nullptr;
  }
  // Moves the recalled search to the front and shifts the ones before it back by one, keeping the
  // most recent first.
  std::rotate(recent.begin(), it, it + 1);
  return &recent.front();
}

void SearchMemory::Keep(std::uint64_t version, Search search) {
  SwitchTo(version);
  if (search.query.empty()) {
    empty = std::move(search);
    return;
  }
  // Dropping the earlier entry for the same query keeps each query at most once before the new
  // search goes first.
  std::erase_if(recent, [&](const Search& kept) { return kept.query == search.query; });
  recent.insert(recent.begin(), std::move(search));
  std::size_t bytes = 0;
  std::size_t keep = 0;
  // The most recent one is kept whatever its size; older ones while they fit.
  while (keep < recent.size() && keep < kRecent &&
         (keep == 0 || bytes + recent[keep].result.rows->Footprint() <= kMaxRecentBytes)) {
    bytes += recent[keep].result.rows->Footprint();
    ++keep;
  }
  // Everything after the first search that does not fit is dropped, even smaller older ones.
  recent.resize(keep);
}

}  // namespace quivella
