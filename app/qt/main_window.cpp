// The main window and its seven controls, built from the control table.
#include "app/qt/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <limits>
#include <utility>

#include "app/qt/hyperlink.h"
#include "app/qt/palette.h"
#include "app/qt/result_list_model.h"
#include "app/qt/result_list_view.h"

namespace quivella {
namespace {

constexpr const char* kBackgroundResource = ":/images/background.jpg";

// A palette where role is colour in every colour group.
void SetColour(QWidget& widget, QPalette::ColorRole role, Colour colour) {
  QPalette palette = widget.palette();
  palette.setColor(role, ToQColor(colour));
  widget.setPalette(palette);
}

}  // namespace

QPoint CentredPlace() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return {0, 0};
  }
  // The whole screen, taskbars included.
  const QRect whole = screen->geometry();
  const Point place = quivella::CentredPlace({whole.x(), whole.y(), whole.width(), whole.height()});
  return {place.x, place.y};
}

MainWindow::MainWindow(std::shared_ptr<WindowController> shell)
    : QWidget(nullptr), controller(std::move(shell)) {
  ConfigureWindow();
  BuildControls();
  // Esc is looked at before the focused control gets it.
  qApp->installEventFilter(this);
  controller->Attach(this);
}

MainWindow::~MainWindow() { controller->Attach(nullptr); }

void MainWindow::ConfigureWindow() {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  // A fixed frame with a caption bar, the system menu and the close button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QApplication::windowIcon());
  // With no frame known yet the client area takes the outer size; FitOuterSize corrects it
  // once the window manager reports its frame.
  setFixedSize(kOuterWidth, kOuterHeight);
  move(CentredPlace());
  // The window's own face, not the desktop theme's: whatever the toolkit paints with the window
  // colour matches the patches the window paints itself. Children inherit it.
  SetColour(*this, QPalette::Window, kButtonFace);
  SetBackground(QPixmap(QString::fromLatin1(kBackgroundResource)));
}

void MainWindow::BuildControls() {
  QWidget* previousStop = nullptr;
  for (const ControlDescription& row : kControlTable) {
    QWidget* control = nullptr;
    switch (row.kind) {
      case ControlKind::QueryBox:
        control = BuildQueryBox(row);
        break;
      case ControlKind::ResultList:
        control = BuildResultList(row);
        break;
      case ControlKind::Label:
        control = BuildLabel(row);
        break;
      case ControlKind::Hyperlink:
        control = BuildHyperlink(row);
        break;
      case ControlKind::Timer:
        BuildTimer(row);
        break;
    }
    if (control == nullptr) {
      continue;
    }
    control->setObjectName(QString::fromUtf8(row.name));
    control->setGeometry(ToQRect(row.place));
    if (row.accessibleName != nullptr) {
      control->setAccessibleName(QString::fromUtf8(row.accessibleName));
    }
    if (!row.tabStop) {
      control->setFocusPolicy(Qt::NoFocus);
    } else {
      if (previousStop != nullptr) {
        setTabOrder(previousStop, control);
      }
      previousStop = control;
    }
  }
  queryBox->setFocus(Qt::OtherFocusReason);
  announceTimer = new QTimer(this);
  announceTimer->setSingleShot(true);
  connect(announceTimer, &QTimer::timeout, this, [this] { controller->AnnouncementDue(); });
  // textEdited comes with every user edit (typing, deleting, paste, cut, undo, redo) and never
  // from a text set by the program, so nothing fires at start-up.
  connect(queryBox, &QLineEdit::textEdited, this, [this] { controller->QueryEdited(); });
}

QWidget* MainWindow::BuildQueryBox(const ControlDescription& row) {
  queryBox = new QLineEdit(this);
  queryBox->setFrame(true);
  queryBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // No limit on the text: the toolkit would cut a longer paste silently (at 32767 characters
  // unless told otherwise), and the rows of a text nobody typed would be listed. A query too
  // long to be a pattern is invalid like any other.
  queryBox->setMaxLength(std::numeric_limits<int>::max());
  queryBox->setFocusPolicy(Qt::StrongFocus);
  SetColour(*queryBox, QPalette::Text, row.textColour);
  SetColour(*queryBox, QPalette::Base, kWhite);
  // The selection is not shown while the window is inactive (a focus change within the window
  // clears it anyway).
  QPalette palette = queryBox->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, ToQColor(kWhite));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(row.textColour));
  queryBox->setPalette(palette);
  return queryBox;
}

QWidget* MainWindow::BuildResultList(const ControlDescription&) {
  resultModel = new ResultListModel(this);
  resultView = new ResultListView(resultModel, this);
  return resultView;
}

QWidget* MainWindow::BuildLabel(const ControlDescription& row) {
  auto* label = new QLabel(QString::fromUtf8(row.text), this);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFrameShape(QFrame::NoFrame);
  label->setMargin(0);
  label->setIndent(0);
  // An opaque button-face patch on the background picture.
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, ButtonFace());
  palette.setColor(QPalette::WindowText, ToQColor(row.textColour));
  label->setPalette(palette);
  if (&row == &kControlTable[kCountCaptionLabel]) {
    countCaptionLabel = label;
  } else if (&row == &kControlTable[kCountLabel]) {
    countLabel = label;
  }
  return label;
}

QWidget* MainWindow::BuildHyperlink(const ControlDescription& row) {
  link = new Hyperlink(QString::fromUtf8(row.text), kForumLink, this);
  return link;
}

void MainWindow::BuildTimer(const ControlDescription& row) {
  timer = new QTimer(this);
  timer->setObjectName(QString::fromUtf8(row.name));
  // A coarse timer may be off by 5% of an hour; the tick should come on the hour.
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(row.interval);
  timer->start();
  connect(timer, &QTimer::timeout, this, [this] { controller->TimerTick(); });
}

std::u16string MainWindow::QueryText() const { return queryBox->text().toStdU16String(); }

void MainWindow::ShowRows(std::shared_ptr<const ResultRows> rows) {
  if (rows == nullptr) {
    resultModel->DeleteAllRows();
  } else {
    resultModel->ShowRows(std::move(rows));
  }
}

void MainWindow::RestartTimer(std::chrono::milliseconds interval) { timer->start(interval); }

void MainWindow::PostTask(std::function<void()> task) {
  QTimer::singleShot(0, this, std::move(task));
}

void MainWindow::SetCountCaption(std::u16string_view caption) {
  countLabel->setText(QString::fromUtf16(caption.data(), static_cast<qsizetype>(caption.size())));
}

void MainWindow::DescribeCount(std::u16string_view spoken) {
  const QString said = QString::fromUtf16(spoken.data(), static_cast<qsizetype>(spoken.size()));
  queryBox->setAccessibleDescription(said);
  resultView->setAccessibleDescription(said);
}

void MainWindow::StartAnnouncementWait(std::chrono::milliseconds wait) {
  announceTimer->start(wait);
}

void MainWindow::Announce([[maybe_unused]] std::u16string_view spoken) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent announcement(
      queryBox, QString::fromUtf16(spoken.data(), static_cast<qsizetype>(spoken.size())));
  announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
  QAccessible::updateAccessibility(&announcement);
#endif
}

ResultListModel& MainWindow::ResultList() { return *resultModel; }

void MainWindow::SetBackground(const QPixmap& picture) {
  background = picture;
  update();
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      FitOuterSize();
      break;
    default:
      break;
  }
  return handled;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ButtonFace());
  if (!background.isNull()) {
    // Copies at natural size from the client area's top-left, cut at the right and bottom.
    painter.drawTiledPixmap(rect(), background, QPoint(0, 0));
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  controller->Closing();
  timer->stop();
  announceTimer->stop();
  event->accept();
}

void MainWindow::FitOuterSize() {
  const QWindow* handle = windowHandle();
  if (handle == nullptr || !isVisible()) {
    return;
  }
  // The outer size includes the frame the window manager draws; without one the client
  // area is the whole window.
  const QMargins frame = handle->frameMargins();
  const QSize client(kOuterWidth - frame.left() - frame.right(),
                     kOuterHeight - frame.top() - frame.bottom());
  // Only the size changes: the window manager keeps the frame where it was placed, and moving
  // the window again here would count the frame twice.
  if (client.isValid() && size() != client) {
    setFixedSize(client);
  }
}

}  // namespace quivella

// The meta-object code of the class, compiled here so that a program linking only this file
// does not pull in the meta-objects of every other class of the library.
#include "moc_main_window.cpp"
