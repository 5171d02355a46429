// The Qt front end and the program's start with it.
#include "app/qt/front_end.h"

#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QStyleFactory>
#include <QWindow>
#include <cstdio>
#include <utility>

#include "app/fatal_error.h"
#include "app/program.h"

// Registers the pictures built into the application library; a static library's resources are
// not registered by themselves. Outside any namespace, as the registration macro requires.
static void RegisterImageResources() { Q_INIT_RESOURCE(quivella_images); }

namespace quivella {
namespace {

constexpr const char* kIconResource = ":/images/icon.png";

// The Qt application. A plain pointer on purpose: when the toolkit loses the display (the X
// server gone, or the connection killed), it ends the process with exit() from inside the
// message loop, and an exit handler must not destroy the application while the loop and the
// window still use it.
QApplication* Application = nullptr;
int ArgumentCount = 1;
char ProgramName[] = "quivella";
char* Arguments[] = {ProgramName, nullptr};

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

}  // namespace

void ConfigureApplication(QApplication& application) {
  RegisterImageResources();
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kIconResource)));
  // Closing the one window ends the loop.
  application.setQuitOnLastWindowClosed(true);
}

void QtFrontEnd::Start() {
  if (QCoreApplication::instance() != nullptr) {
    return;  // a test program's own application
  }
  EarlierMessageHandler = qInstallMessageHandler(&OnStartUpMessage);
  Application = new QApplication(ArgumentCount, Arguments);
  qInstallMessageHandler(std::exchange(EarlierMessageHandler, nullptr));
  ConfigureApplication(*Application);
}

WindowPort* QtFrontEnd::CreateMainWindow(std::shared_ptr<WindowController> controller) {
  auto* made = new MainWindow(std::move(controller));
  // Create the native window now, still hidden, so a failure shows before anything else runs.
  made->winId();
  if (made->windowHandle() == nullptr) {
    delete made;
    return nullptr;
  }
  window = made;
  return made;
}

void QtFrontEnd::ShowMainWindow(WindowPort& shown) {
  auto& main = static_cast<MainWindow&>(shown);
  main.show();
  main.activateWindow();
  main.raise();
}

void QtFrontEnd::RunMessageLoop() { QApplication::exec(); }

void QtFrontEnd::Stop() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete window.data();
  delete std::exchange(Application, nullptr);
}

void QtFrontEnd::ShowErrorBox(std::u16string_view text) {
  const QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
    return;
  }
  QMessageBox::critical(nullptr, QString::fromUtf8(kErrorBoxTitle), shown);
}

void StartProgram() {
  QtFrontEnd frontEnd;
  StartProgramWith(frontEnd);
}

}  // namespace quivella
