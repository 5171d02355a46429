// The window end to end on Qt's offscreen platform: a keystroke in the query box until the
// result list and the count label are updated and drawn, as the running program does it (the
// bank's version and the memory of recent searches included).
//
// Every keystroke is a search: a single query is forgotten before each, and a pool holds more
// queries than the memory keeps. The empty query is searched once after the selection, as the
// program does, so its keystroke is the one the player sees after clearing the box; backspace
// shows a remembered search.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/event_wiring.h"
#include "app/program.h"
#include "app/qt/front_end.h"
#include "app/qt/main_window.h"
#include "app/qt/result_list_model.h"
#include "app/query_handler.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "bench/bench_banks.h"
#include "bench/query_pools.h"
#include "search/query_search.h"

namespace quivella {
namespace {

// Replaces the box's text by text in one edit, as an input method delivers a phrase.
void Replace(QLineEdit* box, const char16_t* text) {
  box->selectAll();
  if (*text == u'\0') {
    QTest::keyClick(box, Qt::Key_Delete);
    return;
  }
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                  QString::fromStdU16String(text));
  QCoreApplication::sendEvent(box, &press);
}

struct Kind {
  const char* name;
  std::vector<const char16_t*> queries;
};

// One query of each kind, as in the search benchmark, the pools of real queries of each kind
// (bench/query_pools.h) and backspace.
std::vector<Kind> Kinds() {
  std::vector<Kind> kinds = {
      {"empty", {u""}},  {"cjk1", {u"国"}},          {"cjk2", {u"中国"}},
      {"ascii", {u"a"}}, {"regex", {u"[0-9]+.*年"}},
  };
  for (const bench::QueryPool& pool : bench::kQueryPools) {
    kinds.push_back({pool.name, pool.queries});
  }
  kinds.push_back({"backspace", {bench::kBackspaceFrom, bench::kBackspaceTo}});
  return kinds;
}
const std::vector<Kind> kKinds = Kinds();

// A keystroke that shows the rows of one query: every query searched afresh, except the empty
// query, which the program searches once per bank, and backspace, which shows a search it
// remembers.
void BM_WindowKeystroke(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const Kind& kind = kKinds[static_cast<std::size_t>(state.range(1))];
  BankText = copies == 0 ? bench::ReadResource("kjxs.txt") : bench::SyntheticBank(copies);
  LastSelection.serial += 1;  // a new selection: the bank has a version of its own
  QtFrontEnd frontEnd;
  LoadMainWindow(frontEnd, EventWiring{nullptr, &OnQueryChanged, nullptr});
  MainWindow& window = *frontEnd.Window();
  QLineEdit* box = window.QueryBox();
  // As after a selection: the bank converted by a first search, the empty query searched once.
  Replace(box, u"x");
  Replace(box, u"");
  QCoreApplication::processEvents();
  const bool empty = std::u16string_view(kind.queries.front()).empty();
  const bool backspace = std::string_view(kind.name) == "backspace";
  std::size_t next = 0;
  // Each query's keystrokes, to tell the slowest query from a keystroke the machine held up.
  std::vector<std::vector<double>> times(kind.queries.size());
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (empty || backspace) {
      Replace(box, empty ? u"x" : kind.queries.front());  // a keystroke away from the query
    } else if (kind.queries.size() <= SearchMemory::kRecent) {
      ForgetRecentSearches();  // a pool longer than the memory needs no help to miss it
    }
    window.repaint();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const std::size_t query = next++ % kind.queries.size();
    if (backspace) {
      QTest::keyClick(box, Qt::Key_Backspace);
    } else {
      Replace(box, kind.queries[query]);
    }
    window.repaint();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times[query].push_back(ms);
    slowest = std::max(slowest, ms);
  }
  // The worst keystroke: the query whose keystrokes take longest, by their median.
  double worst = 0;
  for (std::vector<double>& each : times) {
    if (!each.empty()) {
      std::nth_element(each.begin(), each.begin() + static_cast<std::ptrdiff_t>(each.size() / 2),
                       each.end());
      worst = std::max(worst, each[each.size() / 2]);
    }
  }
  state.counters["rows"] = window.ResultList().RowCount();
  state.counters["worst_ms"] = worst;
  state.counters["slowest_ms"] = slowest;  // one keystroke, held up or not
  state.SetLabel((copies == 0 ? std::string("kjxs") : "kjxs_x" + std::to_string(copies)) + "/" +
                 kind.name);
  delete &window;
  // As a selection does, the bank's memory goes with it. (Assigning an empty text would keep
  // the buffer: a short string moved in is copied into the storage the target already has.)
  Text().swap(BankText);
}

void Cases(benchmark::internal::Benchmark* b) {
  for (int copies : {0, 1000}) {
    for (int kind = 0; kind < static_cast<int>(kKinds.size()); ++kind) {
      b->Args({copies, kind});
    }
  }
}

BENCHMARK(BM_WindowKeystroke)->Apply(Cases)->Unit(benchmark::kMillisecond);

// The floor a keystroke is measured against: one read pass over the bank's bytes, looking for a
// byte the bank does not hold.
void BM_MemoryPass(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  const Text bank = copies == 0 ? bench::ReadResource("kjxs.txt") : bench::SyntheticBank(copies);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::memchr(bank.data(), '\x01', bank.size()));
  }
  state.counters["bytes"] = static_cast<double>(bank.size());
  state.SetLabel(copies == 0 ? std::string("kjxs") : "kjxs_x" + std::to_string(copies));
}

BENCHMARK(BM_MemoryPass)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quivella

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The style and pictures the program sets up, so that the window timed is the one it shows.
  quivella::ConfigureApplication(application);
  quivella::Matcher = std::make_unique<quivella::RegexObject>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quivella::Matcher.reset();
  return 0;
}
