// The main window's fixed face: window settings, the seven controls, the background picture,
// the labels' patches, and the result list's header, selection and tooltip behaviour.
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QToolTip>
#include <QUrl>
#include <QtTest>
#include <limits>

#include "app/qt/hyperlink.h"
#include "app/qt/palette.h"
#include "app/qt/result_list_model.h"
#include "app/qt/result_list_view.h"
#include "gui_fixture.h"
#include "search/query_search.h"

namespace quivella::test {
namespace {

// Opaque ARGB values, compared with rgba() against the controls' palettes and the link's colour.
constexpr QRgb kBlueText = 0xff0000ff;
constexpr QRgb kGreenText = 0xff008000;

// Sets the three cells of a new row; the cells hold code page 936 bytes (ASCII here).
void AddRow(ResultListModel& list, const Text& number, const Text& question, const Text& answer) {
  // AppendRow returns the new row's index, which the three cells are then set on.
  const int row = list.AppendRow();
  list.SetCellText(row, 0, number);
  list.SetCellText(row, 1, question);
  list.SetCellText(row, 2, answer);
}

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around each private slot, so every test
// function gets a freshly loaded window. A slot ending in _data supplies the rows for the slot of
// the same name.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ConfigureTestApplication(); }
  // timerCountsFromCreation reads the Log values that this loading records.
  void init() { window = LoadCountingWindow(); }
  // The guarded pointer reads null if the window is already gone, and deleting null does nothing.
  void cleanup() { delete window.data(); }

  // Checks that the window is top-level, has only title, close and system-menu buttons, has a
  // fixed size, is centred on the primary screen, has an icon and uses the Windows style.
  void windowSettings() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Quivella3.0 "));
    QVERIFY(window->isWindow());
    QVERIFY(window->parentWidget() == nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::Tool));
    // Not resizable; the outer size counts the frame (the offscreen platform draws one).
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->frameGeometry().size(), QSize(599, 387));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->frameGeometry().topLeft(),
             QPoint((screen.width() - 599) / 2, (screen.height() - 387) / 2));
    QVERIFY(!window->windowIcon().isNull());
    // The style name is lowercased before the comparison.
    QCOMPARE(window->style()->name().toLower(), QStringLiteral("windows"));
  }

  // One row per control: object name, class, expected text, text colour, and whether it takes
  // keyboard focus. An empty text means a label's text is not checked.
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("textColour");
    QTest::addColumn<bool>("tabStop");
    QTest::newRow("query box") << U("编辑框1") << "QLineEdit" << QString() << QRgb(0xff000000)
                               << true;
    QTest::newRow("result list") << U("超级列表框1") << "QTableView" << QString() << kBlueText
                                 << true;
    QTest::newRow("count caption")
        << U("标签1") << "QLabel" << U("共搜索到：") << kBlueText << false;
    QTest::newRow("count") << U("标签2") << "QLabel" << QString() << kBlueText << false;
    QTest::newRow("credit line") << U("标签3") << "QLabel"
                                 << U("2015.4.18 (By:reedwarbler 000-0000)") << kGreenText << false;
    QTest::newRow("hyperlink") << U("超级链接框1") << "quivella::Hyperlink"
                               << U("搜不到答案？欢迎来扩充答题！") << kGreenText << false;
  }

  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QRgb, textColour);
    QFETCH(bool, tabStop);

    auto* control = window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // inherits works through Qt's meta-object system, so the custom link class is matched by its
    // qualified name.
    QVERIFY(control->inherits(className.toLatin1().constData()));
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
    // A control counts as a tab stop when its focus policy is anything but NoFocus.
    QCOMPARE(control->focusPolicy() != Qt::NoFocus, tabStop);

    if (auto* box = qobject_cast<QLineEdit*>(control)) {
      QVERIFY(box->text().isEmpty());
      QCOMPARE(box->cursorPosition(), 0);
      QVERIFY(!box->hasSelectedText());
      QVERIFY(box->hasFrame());
      QCOMPARE(box->echoMode(), QLineEdit::Normal);
      QVERIFY(!box->isReadOnly());
      QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());  // no limit
      QCOMPARE(box->palette().color(QPalette::Text).rgba(), textColour);
      QCOMPARE(box->palette().color(QPalette::Base).rgba(), QRgb(0xffffffff));
    } else if (auto* list = qobject_cast<QTableView*>(control)) {
      QCOMPARE(list->model()->rowCount(), 0);
      QCOMPARE(list->palette().color(QPalette::Text).rgba(), textColour);
      QCOMPARE(list->palette().color(QPalette::Base).rgba(), QRgb(0xffffffff));
      QCOMPARE(list->frameShadow(), QFrame::Sunken);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      // The count label's text changes with each search, so only labels with fixed text are
      // compared.
      if (!text.isEmpty()) {
        QCOMPARE(label->text(), text);
      }
      QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), textColour);
      // Auto-filled with the button-face colour, each label paints an opaque patch over the
      // background picture.
      QVERIFY(label->autoFillBackground());
      QCOMPARE(label->palette().color(QPalette::Window), ButtonFace());
      QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
      QVERIFY(!label->wordWrap());
      QCOMPARE(label->frameShape(), QFrame::NoFrame);
    } else if (auto* link = qobject_cast<Hyperlink*>(control)) {
      QCOMPARE(link->Caption(), text);
      QCOMPARE(link->TextColor().rgba(), textColour);
      const QUrl target(link->Target());
      QCOMPARE(target.scheme(), QStringLiteral("http"));
      QCOMPARE(target.path(), QStringLiteral("/p/3709030136"));
      // Only the scheme and path are pinned; the host is only required to be present.
      QVERIFY(!target.host().isEmpty());
      QCOMPARE(link->font().pixelSize(), 13);
      QCOMPARE(link->font().weight(), QFont::Normal);
      QVERIFY(link->font().underline());
      QVERIFY(!link->font().italic());
      QVERIFY(!link->font().strikeOut());
      QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
  }

  void timerCountsFromCreation() {
    auto* timer = window->findChild<QTimer*>(U("时钟1"));
    QVERIFY(timer != nullptr);
    // One hour in milliseconds, repeating and precise.
    QCOMPARE(timer->interval(), 3'600'000);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // Already counting when the created event ran, before the window was shown.
    QCOMPARE(Log.created, 1);
    QVERIFY(Log.timerActiveAtCreated);
    QVERIFY(!Log.visibleAtCreated);
    QVERIFY(window->isVisible());
  }

  void backgroundTiledWithButtonFaceFallback() {
    const QImage picture(QStringLiteral(":/images/background.jpg"));
    // Without the picture built into the resources, no pixel comparison is meaningful, so the test
    // is skipped.
    if (picture.isNull()) {
      QSKIP("the background picture is not built in");
    }
    // A client point no control covers shows the picture from its top-left corner.
    const QPoint open(10, 10);
    // grab renders the window as shown. A point outside every control must match the picture at
    // the same coordinates, which proves the picture is drawn from the top-left corner.
    QCOMPARE(window->grab().toImage().pixel(open), picture.pixel(open));
    // The empty count label is an opaque button-face patch on the picture.
    const QPoint inCountLabel(121 + 60, 80 + 8);
    QCOMPARE(QColor(window->grab().toImage().pixel(inCountLabel)), ButtonFace());

    // With no picture, the window's background falls back to button face.
    window->SetBackground(QPixmap());  // what an undecodable picture leaves
    QCOMPARE(QColor(window->grab().toImage().pixel(open)), ButtonFace());
  }

  // The window's faces are the classic light grey whatever the desktop's theme, so the fixed
  // text colours on them keep their contrast on a dark theme; the list keeps its white body.
  void buttonFaceOnAnyDesktop_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
  }

  void buttonFaceOnAnyDesktop() {
    QFETCH(bool, dark);
    const QPalette desktop = QApplication::palette();
    // A dark application palette is set, and the window is deleted and loaded again so that it is
    // built under that palette.
    if (dark) {
      QPalette theme = desktop;
      for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
        theme.setColor(role, QColor(0x35, 0x35, 0x35));
      }
      for (QPalette::ColorRole role :
           {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        theme.setColor(role, QColor(0xee, 0xee, 0xee));
      }
      QApplication::setPalette(theme);
      delete window.data();
      window = LoadCountingWindow();
    }
    const QColor face = QColor::fromRgb(0xfff0f0f0);
    // The face colour must stay this grey whatever the palette.
    QCOMPARE(ButtonFace(), face);
    const QImage shown = window->grab().toImage();
    // Samples the grabbed window at a control's top-left corner plus an offset; control geometry
    // is relative to the window.
    const auto at = [&](const char* control, QPoint offset) {
      return QColor(shown.pixel(Control<QWidget>(*window, control)->geometry().topLeft() + offset));
    };
    QCOMPARE(at("标签1", QPoint(70, 8)), face);       // past the caption's text
    QCOMPARE(at("标签2", QPoint(60, 8)), face);       // empty
    QCOMPARE(at("超级链接框1", QPoint(2, 2)), face);  // before the centred caption
    auto* list = Control<QTableView>(*window, "超级列表框1");
    // The list's viewport is grabbed on its own to check that its body stays white.
    QCOMPARE(QColor(list->viewport()->grab().toImage().pixel(10, 10)), QColor(Qt::white));
    window->SetBackground(QPixmap());
    QCOMPARE(QColor(window->grab().toImage().pixel(10, 10)), face);
    // Restores the desktop palette for the following tests.
    QApplication::setPalette(desktop);
  }

  void resultListColumns() {
    auto* list = Control<QTableView>(*window, "超级列表框1");
    QHeaderView* header = list->horizontalHeader();
    QCOMPARE(header->count(), 3);
    const QStringList captions = {U("计"), U("题目"), U("答案")};
    const QList<int> widths = {30, 350, 200};
    // Three interactive columns with fixed captions and starting widths.
    for (int column = 0; column < 3; ++column) {
      QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
      QCOMPARE(header->sectionSize(column), widths[column]);
      QCOMPARE(header->sectionResizeMode(column), QHeaderView::Interactive);
    }
    QVERIFY(!list->verticalHeader()->isVisible());
    QVERIFY(!header->sectionsMovable());
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With tab navigation off, Tab leaves the list instead of moving between cells.
    QVERIFY(!list->tabKeyNavigation());
  }

  void headerClickLeavesOrder() {
    auto* list = Control<QTableView>(*window, "超级列表框1");
    ResultListModel& rows = window->ResultList();
    AddRow(rows, "1", "b?", "x\r");
    AddRow(rows, "3", "c?", "y\r");
    AddRow(rows, "2", "a?", "z\r");
    QHeaderView* header = list->horizontalHeader();
    // Clicks the headers of columns 1, 0 and 1 at the middle of each section. With sorting off,
    // none of these clicks may reorder the rows or select anything.
    for (int column : {1, 0, 1}) {
      // The section's viewport position is its left edge in the header viewport's coordinates.
      const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                          header->height() / 2);
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    }
    for (int visual = 0; visual < 3; ++visual) {
      // Each visual row still maps to the same logical row, and the model cells below keep their
      // insertion order.
      QCOMPARE(list->verticalHeader()->logicalIndex(visual), visual);
    }
    QCOMPARE(rows.CellText(0, 1), Text("b?"));
    QCOMPARE(rows.CellText(1, 1), Text("c?"));
    QCOMPARE(rows.CellText(2, 1), Text("a?"));
    QVERIFY(!list->selectionModel()->hasSelection());
  }

  void selectionHiddenWhileUnfocused() {
    auto* list = Control<QTableView>(*window, "超级列表框1");
    AddRow(window->ResultList(), "1", "question?", "answer\r");
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return list->hasFocus(); }));
    list->selectRow(0);
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    const QPoint blank(cell.right() - 4, cell.center().y());  // past the question's text
    const QColor focused = list->viewport()->grab().toImage().pixel(blank);
    // With focus, the selected row is painted in the active highlight colour.
    QCOMPARE(focused, list->palette().color(QPalette::Active, QPalette::Highlight));

    window->QueryBox()->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return !list->hasFocus(); }));
    // The row stays selected after focus leaves; only its painting changes.
    QVERIFY(list->selectionModel()->isRowSelected(0, {}));
    const QColor unfocused = list->viewport()->grab().toImage().pixel(blank);
    // Plain white, the same as the list's unselected body.
    QCOMPARE(unfocused.rgba(), QRgb(0xffffffff));
  }

  void rowLabelTooltipOnlyWhenCutOff_data() {
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<bool>("tooltip");
    // A one-character label fits the number column; the twelve-character one is cut off.
    QTest::newRow("fits") << QByteArray("7") << false;
    QTest::newRow("cut off") << QByteArray("123456789012") << true;
  }

  void rowLabelTooltipOnlyWhenCutOff() {
    QFETCH(QByteArray, label);
    QFETCH(bool, tooltip);
    auto* list = Control<QTableView>(*window, "超级列表框1");
    AddRow(window->ResultList(), label.toStdString(), "q?", "a\r");
    // Hides any tooltip left from before, so that isVisible reflects only this event.
    QToolTip::hideText();
    const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    // A tooltip help event at the cell's centre, sent straight to the viewport, stands in for the
    // pointer resting there.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    QCOMPARE(QToolTip::isVisible(), tooltip);
    if (tooltip) {
      // The tooltip shows the label's full text.
      QCOMPARE(QToolTip::text(), QString::fromLatin1(label));
    }
    QToolTip::hideText();
  }

 private:
  QPointer<MainWindow> window;
};

}  // namespace quivella::test

// QTEST_MAIN creates the application and runs WindowTest's slots; the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(quivella::test::WindowTest)
#include "window_test.moc"
