// The pools of real queries the window benchmarks type, one pool per kind of query: one CJK
// character, two, one ASCII letter, a regular expression. Each pool holds more queries than the
// window remembers searches (SearchMemory::kRecent), so that typing them in turn searches every
// one afresh. bench_window.cpp types them into the window in the process; bench/keystroke.sh
// types them into the running program from outside.
#pragma once

#include <array>
#include <vector>

namespace quivella::bench {

struct QueryPool {
  const char* name;
  std::vector<const char16_t*> queries;
};

inline const std::array<QueryPool, 4> kQueryPools = {{
    {"cjk1 pool",
     {u"国", u"的", u"是", u"中", u"大", u"人", u"年", u"名", u"什", u"哪", u"家", u"一"}},
    {"cjk2 pool",
     {u"中国", u"哪个", u"什么", u"世界", u"历史", u"第一", u"哪里", u"谁是", u"最大", u"著名",
      u"发明", u"哪国"}},
    {"ascii pool", {u"a", u"e", u"i", u"o", u"n", u"r", u"s", u"t", u"l", u"c", u"m", u"d"}},
    {"regex pool",
     {u"[0-9]+.*年", u"第.个", u"(中|美)国", u"什么.*最", u"\\d+年", u"哪(个|里)", u"是谁?",
      u"最.{1,3}的", u"[一二三]个", u"发明.*是", u"(?:大)+", u"国家?"}},
}};

// Backspace: from the first text to the second, a search the window remembers.
inline constexpr const char16_t* kBackspaceFrom = u"中国的";
inline constexpr const char16_t* kBackspaceTo = u"中国";

}  // namespace quivella::bench
