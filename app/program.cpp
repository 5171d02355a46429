// Start-up, message loop, exit cleanup and shutdown of the program.
#include "app/program.h"

#include <QIcon>
#include <QPointer>
#include <QStyleFactory>
#include <QWindow>
#include <utility>

#include "app/fatal_error.h"
#include "app/main_window.h"
#include "banks/bank_state.h"
#include "search/apartment.h"

// Registers the pictures built into the application library; a static library's resources are
// not registered by themselves. Outside any namespace, as the registration macro requires.
static void RegisterImageResources() { Q_INIT_RESOURCE(quivella_images); }

namespace quivella {

std::unique_ptr<RegexObject> Matcher;

namespace {

constexpr const char* kIconResource = ":/images/icon.png";

// The Qt application of the platform layer; the program has no command line of its own. A plain
// pointer on purpose: when the toolkit loses the display (the X server gone, or the connection
// killed), it ends the process with exit() from inside the message loop, and an exit handler
// must not destroy the application while the loop and the window still use it.
QApplication* Application = nullptr;
int ArgumentCount = 1;
char ProgramName[] = "quivella";
char* Arguments[] = {ProgramName, nullptr};

QPointer<MainWindow> TheMainWindow;

// Releases a text's storage, not only its contents.
void Release(Text& text) {
  if (!text.empty() || text.capacity() > 0) {
    Text().swap(text);
  }
}

// The message handler in place before the toolkit's start, restored once it has started.
QtMessageHandler EarlierMessageHandler = nullptr;

// Passes the toolkit's messages on while it starts, and turns a fatal one into the program's
// fatal error. The toolkit ends the process with abort() (a core dump, exit code 134) when no
// display can be opened: DISPLAY unset or naming a display where no server listens, a server
// that refuses the connection, a session with no platform plugin for it. That is a window that
// cannot be created; the report goes to standard error, since no box can be shown.
void OnStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (EarlierMessageHandler != nullptr) {
    EarlierMessageHandler(type, context, text);
  }
  if (type == QtFatalMsg) {
    ReportFatalErrorWithoutBox(kWindowFailedMessage);
  }
}

// Brings up the platform layer: memory handler, Qt application, the component apartment.
void PlatformUp() {
  InstallMemoryHandler();
  EarlierMessageHandler = qInstallMessageHandler(&OnStartUpMessage);
  Application = new QApplication(ArgumentCount, Arguments);
  qInstallMessageHandler(std::exchange(EarlierMessageHandler, nullptr));
  ConfigureApplication(*Application);
  EnterApartment();
}

// Takes the platform layer down: what is left of the window, the application, the apartment.
void PlatformDown() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete TheMainWindow.data();
  delete std::exchange(Application, nullptr);
  LeaveApartment();
}

// Closes the dispatch and runs the exit cleanup once.
void ShutDown() {
  CloseDispatch();
  if (const ExitCleanup cleanup = std::exchange(ExitCleanupSlot, nullptr)) {
    cleanup();
  }
  PlatformDown();
}

}  // namespace

MainWindow* CreateMainWindow() {
  auto* window = new MainWindow();
  // Create the native window now, still hidden, so a failure shows before anything else runs.
  window->winId();
  if (window->windowHandle() == nullptr) {
    delete window;
    return nullptr;
  }
  return window;
}

void ConfigureApplication(QApplication& application) {
  RegisterImageResources();
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
  // Closing the one window ends the loop.
  application.setQuitOnLastWindowClosed(true);
}

MainWindow& LoadMainWindow(const StartUpTable& table) {
  MainWindow* window = table.createMainWindow != nullptr ? table.createMainWindow() : nullptr;
  if (window == nullptr) {
    ReportFatalError(kWindowFailedMessage);
  }
  TheMainWindow = window;
  ConnectEvents(*window, table.events);
  window->RaiseCreated();
  if (CurrentMainWindow() != nullptr) {
    window->show();
    window->activateWindow();
    window->raise();
  }
  return *window;
}

MainWindow* CurrentMainWindow() {
  MainWindow* window = TheMainWindow.data();
  return window != nullptr && !window->IsClosing() ? window : nullptr;
}

void RunMessageLoop() {
  if (CurrentMainWindow() == nullptr) {
    return;
  }
  QApplication::exec();
}

void OnProgramExit() {
  Release(TempDir);
  Release(BankPath);
  Release(BankText);
  if (Matcher != nullptr) {
    Matcher->Destroy();
    Matcher.reset();
  }
}

void StartProgramWith(const StartUpTable& table) {
  PlatformUp();
  Matcher = std::make_unique<RegexObject>();
  ExitCleanupSlot = &OnProgramExit;
  LoadMainWindow(table);
  RunMessageLoop();
  ShutDown();
}

void StartProgram() { StartProgramWith(StartUpTable{}); }

}  // namespace quivella
