// The shared window behaviours' driver over the Qt window, on Qt's offscreen platform: input goes
// in as the toolkit's own key and mouse events, state is read back from the widgets and the
// list's model, and a reader's questions go through the toolkit's accessibility interfaces.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>

#include "app/event_wiring.h"
#include "app/program.h"
#include "app/qt/front_end.h"
#include "app/qt/hyperlink.h"
#include "app/qt/main_window.h"
#include "app/qt/result_list_view.h"
#include "tests/app/window_driver.h"

namespace quivella::test {
namespace {

// Returns the text as the UTF-16 string the shared driver interface uses, so every reading method
// below compares the same type whatever widget the text came from.
std::u16string Utf16(const QString& text) { return text.toStdU16String(); }

// The shared window behaviours run against this driver; the front end it owns creates the real
// window, and the guarded pointer becomes null when that window is deleted.
class QtDriver final : public WindowDriver {
 public:
  // Waits for the window to become active and for focus to reach the query box, because Type sends
  // its events straight to that box. A failure is recorded without stopping, so the behaviour
  // under test still runs.
  void Open() override {
    LoadMainWindow(frontEnd, ProgramWiring());
    window = frontEnd.Window();
    if (!QTest::qWaitForWindowActive(window.data())) {
      ADD_FAILURE() << "the main window did not become active";
    }
    if (!QTest::qWaitFor([this] { return QApplication::focusWidget() == window->QueryBox(); })) {
      ADD_FAILURE() << "the query box did not take the focus";
    }
  }
  // Stops the front end and forgets the window.
  void Close() override {
    frontEnd.Stop();
    window = nullptr;
  }
  bool IsGone() override {
    // Polls with QTest's default timeout until the guarded pointer reads null.
    return QTest::qWaitFor([this] { return window.isNull(); });
  }

  void Type(std::u16string_view text) override {
    // A backspace character becomes a Backspace key click. Every other UTF-16 unit becomes one key
    // press whose text is that unit.
    for (const char16_t c : text) {
      if (c == u'\b') {
        QTest::keyClick(window->QueryBox(), Qt::Key_Backspace);
      } else {
        // One key press carrying the character, as a keyboard layout or an input method
        // delivers it (the test library spells only ASCII keys).
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
        QCoreApplication::sendEvent(window->QueryBox(), &press);
      }
    }
  }
  void ClearQuery() override {
    // Ctrl+A then Delete empties the box through its own key handling rather than by setting its
    // text.
    QTest::keyClick(window->QueryBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->QueryBox(), Qt::Key_Delete);
  }
  std::u16string QueryText() override { return Utf16(window->QueryBox()->text()); }
  std::u16string CountCaption() override {
    // The count label is found by the object name its entry in the control table gives.
    return Utf16(
        window->findChild<QLabel*>(QString::fromUtf8(kControlTable[kCountLabel].name))->text());
  }
  int RowCount() override { return window->ResultView()->model()->rowCount(); }
  std::u16string Cell(int row, int column) override {
    // Reads the display role through the view's model, so the text compared is the text the view
    // shows.
    return Utf16(window->ResultView()->model()->index(row, column).data().toString());
  }
  int FocusedRow() override {
    const QModelIndex current = window->ResultView()->currentIndex();
    // -1 stands for no current row, and likewise for no selected row below.
    return current.isValid() ? current.row() : -1;
  }
  int SelectedRow() override {
    const QModelIndexList rows = window->ResultView()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

  void Press(Key key) override {
    // Shift+Tab is sent as Qt's Backtab key. Any key other than Tab, Shift+Tab and Escape is sent
    // as Down. The key goes to whichever widget holds the focus.
    const Qt::Key code = key == Key::Tab        ? Qt::Key_Tab
                         : key == Key::ShiftTab ? Qt::Key_Backtab
                         : key == Key::Escape   ? Qt::Key_Escape
                                                : Qt::Key_Down;
    QTest::keyClick(QApplication::focusWidget(), code);
  }
  std::optional<std::size_t> Focused() override {
    const QWidget* focus = QApplication::focusWidget();
    // Returns the control-table index of the focused widget, or nullopt when focus is on no widget
    // or on one outside the table.
    for (std::size_t index = 0; index < kControlTable.size(); ++index) {
      if (focus != nullptr && focus == Widget(index)) {
        return index;
      }
    }
    return std::nullopt;
  }
  void Focus(std::size_t index) override {
    QWidget* target = Widget(index);
    // The tab reason makes the widget react as if it had been reached by tabbing. The driver then
    // waits until the focus has arrived.
    target->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([target] { return QApplication::focusWidget() == target; })) {
      ADD_FAILURE() << kControlTable[index].name << " did not take the focus";
    }
  }

  void TimerTick() override {
    // Through the event loop, as the hourly tick comes; the handler sets the next interval.
    QTimer* timer = window->Timer();
    QSignalSpy ticks(timer, &QTimer::timeout);
    // A zero interval makes the timeout fire on the next pass of the event loop, and the spy waits
    // up to ten seconds for it. TimerInterval then reads back the interval the tick handler set.
    timer->start(0);
    if (!ticks.wait(10'000)) {
      ADD_FAILURE() << "the timer did not tick";
    }
  }

  std::chrono::milliseconds TimerInterval() override {
    return window->Timer()->intervalAsDuration();
  }

  Rect Place(std::size_t index) override {
    // The geometry is relative to the window, in the same units as the shared Rect.
    const QRect place = Widget(index)->geometry();
    return {place.x(), place.y(), place.width(), place.height()};
  }

  void SetOpener(std::unique_ptr<LinkOpener> opener) override {
    window->Link()->SetOpener(std::move(opener));
  }
  void MovePointer(bool overLink) override {
    Hyperlink* link = window->Link();
    if (overLink) {
      // From a place off the link, so that the pointer enters it even when it was last left there.
      QTest::mouseMove(window.data(), QPoint(300, 200));
      QTest::mouseMove(window.data(), link->geometry().center());
      if (!QTest::qWaitFor([link] { return link->IsHovered(); })) {
        ADD_FAILURE() << "the link did not see the pointer";
      }
    } else {
      // Leaving the link means moving to a point 20 pixels past its right edge, in the link's own
      // coordinates.
      QTest::mouseMove(link, QPoint(link->width() + 20, 2));
    }
  }
  void PressLink(bool onLink) override {
    Hyperlink* link = window->Link();
    // The off-link point has a negative x, so both press and release are still delivered to the
    // link widget but land outside its area.
    const QPoint at = onLink ? link->rect().center() : QPoint(-40, 10);
    QTest::mousePress(link, Qt::LeftButton, {}, at);
    QTest::mouseRelease(link, Qt::LeftButton, {}, at);
  }
  bool LinkHovered() override { return window->Link()->IsHovered(); }
  // The link holds the pointer while it is the mouse grabber.
  bool LinkHoldsPointer() override { return QWidget::mouseGrabber() == window->Link(); }
  Colour LinkColour() override {
    const QColor colour = window->Link()->TextColor();
    // Alpha is dropped; only the three colour channels are compared.
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
  }

  std::u16string ReaderName(std::size_t index) override {
    return Utf16(Reader(index)->text(QAccessible::Name));
  }
  std::u16string ReaderDescription(std::size_t index) override {
    return Utf16(Reader(index)->text(QAccessible::Description));
  }
  bool ReaderSeesLink(std::size_t index) override {
    return Reader(index)->role() == QAccessible::Link;
  }
  std::u16string ReaderLinkTarget() override {
    // The link's target is what its accessibility interface gives as its description.
    return Utf16(Reader(kHyperlink)->text(QAccessible::Description));
  }
  bool ReaderSeesTraversed() override { return Reader(kHyperlink)->state().traversed; }
  bool ReaderSeesFocusable(std::size_t index) override { return Reader(index)->state().focusable; }
  void ReaderOpenLink() override {
    // Presses the link as an assistive technology would, through the accessibility action
    // interface rather than mouse events.
    Reader(kHyperlink)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }

 private:
  QWidget* Widget(std::size_t index) const {
    // The query box, result list and link come from the window's accessors. Any other control is
    // found by its object name in the control table.
    switch (index) {
      case kQueryBox:
        return window->QueryBox();
      case kResultList:
        return window->ResultView();
      case kHyperlink:
        return window->Link();
      default:
        return window->findChild<QWidget*>(QString::fromUtf8(kControlTable[index].name));
    }
  }
  QAccessibleInterface* Reader(std::size_t index) const {
    return QAccessible::queryAccessibleInterface(Widget(index));
  }

  QtFrontEnd frontEnd;
  QPointer<MainWindow> window;
};

}  // namespace

// The shared behaviour tests call this factory to get the Qt driver.
std::unique_ptr<WindowDriver> MakeWindowDriver() { return std::make_unique<QtDriver>(); }

}  // namespace quivella::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    // Listing the tests happens before any QApplication exists, so no display is opened.
    return RUN_ALL_TESTS();  // the build's listing of the tests needs no display
  }
  // The application object has to exist before any test creates a widget.
  QApplication application(argc, argv);
  quivella::ConfigureApplication(application);
  // Keeps the application running after a test closes its window, so later tests can open theirs.
  application.setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
