// The whole start-up and shutdown order, run in child processes because the paths end the
// process: a normal run closed by its window, a run whose window closes before the loop, a
// memory request that cannot be met (on the user-interface thread or another one, or inside the
// regular-expression engine), and a main window that cannot be created. The test binary starts
// itself with QUIVELLA_PROGRAM_CHILD naming the scenario; the child reports on stdout.
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <new>
#include <thread>

#include "app/event_wiring.h"
#include "app/fatal_error.h"
#include "banks/bank_state.h"
#include "gui_fixture.h"
#include "platform/cp936.h"
#include "regex/regex_compiler.h"
#include "regex/regex_component.h"
#include "regex/regex_matcher.h"

namespace quivella::test {
namespace {

constexpr const char* kChildVariable = "QUIVELLA_PROGRAM_CHILD";

QString YesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

void Report(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// The created handler of the children: leaves something for the exit cleanup to release.
void FillGlobals() {
  TempDir = "/tmp/x/";
  BankPath = "/tmp/x/sjqy.txt";
  BankText = "q?a\r\n";
}

// The child's front end, which can fail to make the window as a display without room would.
class ChildFrontEnd : public QtFrontEnd {
 public:
  WindowPort* CreateMainWindow(std::shared_ptr<WindowController> controller) override {
    return noWindow ? nullptr : QtFrontEnd::CreateMainWindow(std::move(controller));
  }
  bool noWindow = false;
};
ChildFrontEnd* Child = nullptr;

// Returns the child's main window while it exists and has not been closed.
MainWindow* ChildWindow() {
  MainWindow* window = Child != nullptr ? Child->Window() : nullptr;
  return window != nullptr && !window->Controller().IsClosing() ? window : nullptr;
}

int HandlerCalls = 0;
void CountCall() { ++HandlerCalls; }

void CloseLater() {
  FillGlobals();
  QTimer::singleShot(0, [] { ChildWindow()->close(); });
}

void CloseAtOnce() {
  FillGlobals();
  ChildWindow()->close();
}

// Makes a memory request that cannot be met.
void ExhaustMemory() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator reports instead of calling the handler; call it as the
  // standard allocator would.
  std::get_new_handler()();
#else
  volatile std::size_t huge = std::size_t{1} << 62;
  void* never = ::operator new(huge);
  Report(QStringLiteral("allocated %1").arg(reinterpret_cast<quintptr>(never)));
#endif
}

// Runs a search on the engine's interpreter whose backtracking frames grow past what the
// allocator gives (the child runs with the sanitizer's allocation cap): PCRE2 reports
// PCRE2_ERROR_NOMEMORY, memory running out, not a limit of the search.
void ExhaustMemoryInMatcher() {
  const regex::CompileOutcome compiled = regex::CompilePattern(
      u"(?:a|b)*c", regex::CompileOptions{/*ignoreCase=*/true, /*multiline=*/false, /*jit=*/false});
  regex::MatchList matches;
  const std::u16string subject = std::u16string(200'000, u'a') + u'c';
  const regex::MatchStatus status = compiled.pattern->FindAll(subject, true, matches);
  Report(QStringLiteral("search returned %1").arg(static_cast<int>(status)));
  ChildWindow()->close();
}

// What the toolkit does when its own allocation fails.
void ThrowBadAlloc() { throw std::bad_alloc(); }

// What a conversion does when ICU has no code page 936 converter.
void ThrowConverterUnavailable() { throw ConverterUnavailable("no converter"); }

void ExhaustMemoryLater() {
  FillGlobals();
  QTimer::singleShot(0, &ExhaustMemory);
}

void ToolkitOutOfMemoryLater() {
  FillGlobals();
  QTimer::singleShot(0, &ThrowBadAlloc);
}

// Runs failure on a thread of its own while the user-interface thread waits for it, as the
// toolkit's own threads (the X connection's reader) may run out of memory.
void OnOtherThreadLater(void (*failure)()) {
  FillGlobals();
  QTimer::singleShot(0, [failure] {
    std::thread other(failure);
    other.join();
    Report(QStringLiteral("other thread returned"));
  });
}

// Stands in for the error box: reports the message, then lets keystrokes and a timer tick
// arrive in a nested event loop, as they would while the real box is open.
void ReportingBox(const Text& message) {
  Report(QStringLiteral("box: ") + QString::fromStdU16String(ToUtf16Unterminated(message)));
  Report(QStringLiteral("dispatch open: %1").arg(YesNo(IsDispatchOpen())));
  if (MainWindow* window = ChildWindow()) {
    QTest::keyClicks(window->QueryBox(), QStringLiteral("ab"));
    window->Timer()->start(0);
    QSignalSpy tick(window->Timer(), &QTimer::timeout);
    tick.wait(10'000);
    Report(QStringLiteral("ticks while open: %1").arg(tick.count()));
  }
  Report(QStringLiteral("handlers while open: %1").arg(HandlerCalls));
}

// Runs one scenario in this process and returns the exit code main should give.
int RunChild(const QByteArray& scenario) {
  Report(QStringLiteral("depth before: %1").arg(regex::ApartmentDepth()));
  SetFatalErrorBox(&ReportingBox);
  ChildFrontEnd frontEnd;
  Child = &frontEnd;
  EventWiring events{nullptr, &CountCall, &CountCall};
  if (scenario == "normal") {
    events.created = &CloseLater;
  } else if (scenario == "closed before loop") {
    events.created = &CloseAtOnce;
  } else if (scenario == "out of memory") {
    events.created = &ExhaustMemoryLater;
  } else if (scenario == "toolkit out of memory") {
    events.created = &ToolkitOutOfMemoryLater;
  } else if (scenario == "converter missing") {
    events.created = [] {
      FillGlobals();
      QTimer::singleShot(0, &ThrowConverterUnavailable);
    };
  } else if (scenario == "out of memory on another thread") {
    events.created = [] { OnOtherThreadLater(&ExhaustMemory); };
  } else if (scenario == "toolkit out of memory on another thread") {
    events.created = [] { OnOtherThreadLater(&ThrowBadAlloc); };
  } else if (scenario == "out of memory in the matcher") {
    events.created = [] {
      FillGlobals();
      QTimer::singleShot(0, &ExhaustMemoryInMatcher);
    };
  } else if (scenario == "no window") {
    frontEnd.noWindow = true;
  } else {
    return 2;
  }
  StartProgramWith(frontEnd, events);
  Report(QStringLiteral("returned: texts empty %1, matcher gone %2, depth %3, dispatch open %4")
             .arg(YesNo(TempDir.empty() && BankPath.empty() && BankText.empty()),
                  YesNo(Matcher == nullptr))
             .arg(regex::ApartmentDepth())
             .arg(YesNo(IsDispatchOpen())));
  return 0;
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void scenarios_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");  // each must appear in the child's report
    const QStringList cleanShutdown = {
        "depth before: 0",
        "returned: texts empty yes, matcher gone yes, depth 0, dispatch open no"};
    QTest::newRow("normal") << "normal" << 0 << cleanShutdown;
    QTest::newRow("closed before loop") << "closed before loop" << 0 << cleanShutdown;
    // -1 as the shell sees it; the box saw no handler run and the process never returned.
    QTest::newRow("out of memory")
        << "out of memory" << 255
        << QStringList{U("box: 内存不足，程序无法继续运行。"), "dispatch open: no",
                       "ticks while open: 1", "handlers while open: 0"};
    QTest::newRow("toolkit out of memory")
        << "toolkit out of memory" << 255
        << QStringList{U("box: 内存不足，程序无法继续运行。"), "dispatch open: no",
                       "handlers while open: 0"};
    QTest::newRow("converter missing")
        << "converter missing" << 255
        << QStringList{U("box: 缺少代码页 936 的转换器，程序无法继续运行。"), "dispatch open: no",
                       "handlers while open: 0"};
    // Another thread ends the process at once: no box, no handler, no return.
    for (const char* scenario :
         {"out of memory on another thread", "toolkit out of memory on another thread"}) {
      QTest::newRow(scenario) << scenario << 255 << QStringList{"depth before: 0"};
    }
#if defined(__SANITIZE_ADDRESS__)
    QTest::newRow("out of memory in the matcher")
        << "out of memory in the matcher" << 255
        << QStringList{U("box: 内存不足，程序无法继续运行。"), "dispatch open: no",
                       "handlers while open: 0"};
#endif
    QTest::newRow("no window") << "no window" << 255
                               << QStringList{U("box: 无法创建主窗口。"), "dispatch open: no",
                                              "handlers while open: 0"};
  }

  void scenarios() {
    QFETCH(QString, scenario);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), scenario);
    if (scenario == QStringLiteral("out of memory in the matcher")) {
      // The sanitizer's allocator gives nothing for a request over 4 MiB, as a full memory
      // would; PCRE2 asks for its interpreter's frames with malloc.
      environment.insert(
          QStringLiteral("ASAN_OPTIONS"),
          environment.value(QStringLiteral("ASAN_OPTIONS")) +
              QStringLiteral(":max_allocation_size_mb=4:allocator_may_return_null=1"));
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60'000));
    const QString report = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == exitCode, qPrintable(report));
    for (const QString& line : lines) {
      QVERIFY2(report.contains(line),
               qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, report)));
    }
    if (exitCode != 0) {
      QVERIFY2(!report.contains(QStringLiteral("returned")), qPrintable(report));
    }
    if (scenario.endsWith(QStringLiteral("on another thread"))) {
      QVERIFY2(!report.contains(QStringLiteral("box:")), qPrintable(report));
    }
  }
};

}  // namespace quivella::test

int main(int argc, char** argv) {
  const QByteArray scenario = qgetenv(quivella::test::kChildVariable);
  if (!scenario.isEmpty()) {
    return quivella::test::RunChild(scenario);
  }
  QApplication application(argc, argv);
  quivella::test::ProgramTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "program_test.moc"
