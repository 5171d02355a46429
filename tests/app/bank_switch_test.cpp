// The hourly bank switch in the window: the selection at start runs no search and sets the timer
// for a few seconds after the next whole hour; a tick that changes the bank after the query has
// been searched runs the query again, so the list shows the new bank's rows. The clock is the
// system-clock fallback with a time the test sets (the page's port is closed).
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "app/event_wiring.h"
#include "app/qt/front_end.h"
#include "app/qt/main_window.h"
#include "app/qt/result_list_model.h"
#include "banks/bank_files.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "banks/extraction.h"
#include "gui_fixture.h"
#include "tests/banks/clock_page.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scratch.h"

namespace quivella::test {
namespace {

using namespace std::chrono_literals;

// The system time the clock reads, and how many times the query box's handler ran.
std::chrono::sys_seconds Now;
int Searches = 0;

void CountedQuery() {
  ++Searches;
  OnQueryChanged();
}

}  // namespace

class BankSwitchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ConfigureTestApplication(); }

  void init() {
    scratch.emplace();
    tmpdir.emplace("TMPDIR", scratch->Path().string());
    SelectionClock.url = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/";
    SelectionClock.systemNow = [] { return Now; };
    Now = testing::BeijingOnJune1(12, 59, 59);
    Searches = 0;
    Matcher = std::make_unique<RegexObject>();
    StartUpTable table;
    table.events = EventWiring{&ExtractBanks, &CountedQuery, &OnTimerTick};
    window = &LoadMainWindow(table);
    count = Control<QLabel>(*window, "标签2");
  }

  void cleanup() {
    delete window.data();
    Matcher.reset();
    TempDir.clear();
    BankPath.clear();
    BankText.clear();
    SelectionClock = ClockSource{};
    tmpdir.reset();
    scratch.reset();
  }

  void startSelectsWithoutSearchingAndTimesTheNextTick() {
    QCOMPARE(BankText.size(), kSjqyBank.size());
    QCOMPARE(Searches, 0);
    QCOMPARE(window->ResultList().RowCount(), 0);
    QCOMPARE(count->text(), QString());
    // Read at 12:59:59: the next tick is due a second after it, plus the margin.
    QVERIFY(window->Timer()->isActive());
    QCOMPARE(window->Timer()->intervalAsDuration(), 1s + kTickMargin);
  }

  void switchRunsTheQueryAgainForTheNewBank() {
    QLineEdit* box = window->QueryBox();
    QTest::keyClicks(box, QStringLiteral("x"));
    QTest::keyClick(box, Qt::Key_Backspace);  // the empty query lists every question
    QCOMPARE(Searches, 2);
    QCOMPARE(count->text(), U("51 条"));

    Now = testing::BeijingOnJune1(13, 0, 5);
    Tick();
    QCOMPARE(BankText.size(), kKjxsBank.size());
    QCOMPARE(Searches, 3);
    QCOMPARE(window->ResultList().RowCount(), 325);
    QCOMPARE(count->text(), U("325 条"));
    QCOMPARE(window->Timer()->intervalAsDuration(), 1h);

    // The same bank again: nothing is searched.
    Now = testing::BeijingOnJune1(13, 30, 0);
    Tick();
    QCOMPARE(Searches, 3);
    QCOMPARE(count->text(), U("325 条"));
    QCOMPARE(window->Timer()->intervalAsDuration(), 30min + kTickMargin);
  }

  void switchBeforeAnyEditSearchesNothing() {
    Now = testing::BeijingOnJune1(13, 0, 5);
    Tick();
    QCOMPARE(BankText.size(), kKjxsBank.size());
    QCOMPARE(Searches, 0);
    QCOMPARE(window->ResultList().RowCount(), 0);
    QCOMPARE(count->text(), QString());
  }

 private:
  // Lets the timer fire once now, through the event loop as an hourly tick would.
  void Tick() {
    QTimer* timer = window->Timer();
    QSignalSpy ticks(timer, &QTimer::timeout);
    timer->start(0);
    QVERIFY(ticks.wait(10'000));
  }

  std::optional<testing::ScratchDirectory> scratch;
  std::optional<testing::ScopedEnvironment> tmpdir;
  QPointer<MainWindow> window;
  QLabel* count = nullptr;
};

}  // namespace quivella::test

QTEST_MAIN(quivella::test::BankSwitchTest)
#include "bank_switch_test.moc"
