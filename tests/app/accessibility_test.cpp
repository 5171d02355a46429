// What assistive technology finds in the window, through the toolkit's accessibility interfaces:
// the controls' roles, names and descriptions; the count of the last search on the query box and
// the result list; the hyperlink as a link whose one action opens it as a click does; and a
// current row when the list is entered from the keyboard. The events a reader hears (focus,
// announcements) need a platform bridge that the offscreen platform lacks: the end-to-end test
// over the desktop's accessibility bus checks those.
#include <QAccessible>
#include <QLabel>
#include <QtTest>
#include <memory>

#include "app/event_wiring.h"
#include "app/qt/hyperlink.h"
#include "app/qt/palette.h"
#include "app/qt/result_list_model.h"
#include "app/qt/result_list_view.h"
#include "banks/bank_state.h"
#include "gui_fixture.h"

namespace quivella::test {
namespace {

QAccessibleInterface* Interface(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

const QString kPress = QAccessibleActionInterface::pressAction();

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ConfigureTestApplication(); }
  void init() { window = LoadCountingWindow(); }
  void cleanup() { delete window.data(); }

  void controls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("focusable");
    QTest::newRow("query box") << U("编辑框1") << int(QAccessible::EditableText) << U("查询题目")
                               << QString() << true;
    QTest::newRow("result list") << U("超级列表框1") << int(QAccessible::Table) << U("搜索结果")
                                 << QString() << true;
    QTest::newRow("count caption") << U("标签1") << int(QAccessible::StaticText)
                                   << U("共搜索到：") << QString() << false;
    QTest::newRow("count") << U("标签2") << int(QAccessible::StaticText) << QString() << QString()
                           << false;
    QTest::newRow("credit line") << U("标签3") << int(QAccessible::StaticText)
                                 << U("2015.4.18 (By:reedwarbler 000-0000)") << QString() << false;
    QTest::newRow("hyperlink") << U("超级链接框1") << int(QAccessible::Link)
                               << U("搜不到答案？欢迎来扩充答题！") << QString::fromLatin1(kForumLink)
                               << false;
  }

  void controls() {
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, focusable);
    QAccessibleInterface* found = Interface(window->findChild<QWidget*>(control));
    QVERIFY(found != nullptr);
    QCOMPARE(int(found->role()), role);
    QCOMPARE(found->text(QAccessible::Name), name);
    QCOMPARE(found->text(QAccessible::Description), description);
    QCOMPARE(bool(found->state().focusable), focusable);
    QVERIFY(!found->state().invisible);
    if (found->role() == QAccessible::Link) {
      QAccessibleActionInterface* actions = found->actionInterface();
      QVERIFY(actions != nullptr);
      QCOMPARE(actions->actionNames(), QStringList{kPress});
      QVERIFY(found->state().linked);
      QVERIFY(!found->state().traversed);
    }
    // The window holds them as its children, in the control table's order.
    QCOMPARE(found->parent()->object(), window.data());
  }

  // The program's own handler on a small bank: the two tab stops carry what the count labels
  // show, after every search, and keep it through an invalid query as the labels do.
  void countIsTheTabStopsDescription() {
    delete window.data();
    StartUpTable table;
    table.events = EventWiring{nullptr, &OnQueryChanged, nullptr};
    Matcher = std::make_unique<RegexObject>();
    BankText = "abc?x\r\nABD?y\r\nqq?z\r\n";
    window = &LoadMainWindow(table);
    QLineEdit* box = window->QueryBox();
    QAccessibleInterface* boxInterface = Interface(box);
    QAccessibleInterface* listInterface = Interface(window->ResultView());
    const auto describes = [&](const QString& expected) {
      return boxInterface->text(QAccessible::Description) == expected &&
             listInterface->text(QAccessible::Description) == expected &&
             window->CountText() == expected;
    };

    QTest::keyClicks(box, QStringLiteral("ab"));
    QVERIFY(describes(U("共搜索到：2 条")));
    QTest::keyClicks(box, QStringLiteral("("));  // invalid: the labels keep their text
    QCOMPARE(Control<QLabel>(*window, "标签2")->text(), U("2 条"));
    QVERIFY(describes(U("共搜索到：2 条")));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("qq"));
    QVERIFY(describes(U("共搜索到：1 条")));


    delete window.data();
    Matcher.reset();
    BankText.clear();
  }

  // The link's press action does what a left press does: the default handler, then the HTML
  // program, visited (traversed) only when one of them was started.
  void linkActionOpensLikeAClick_data() {
    QTest::addColumn<bool>("defaultWorks");
    QTest::addColumn<bool>("fallbackWorks");
    QTest::addColumn<bool>("visited");
    QTest::addColumn<int>("fallbackCalls");
    QTest::newRow("default handler opens it") << true << false << true << 0;
    QTest::newRow("HTML program opens it") << false << true << true << 1;
    QTest::newRow("nothing opens it") << false << false << false << 1;
  }

  void linkActionOpensLikeAClick() {
    QFETCH(bool, defaultWorks);
    QFETCH(bool, fallbackWorks);
    QFETCH(bool, visited);
    QFETCH(int, fallbackCalls);
    auto* link = Control<Hyperlink>(*window, "超级链接框1");
    auto fake = std::make_unique<FakeOpener>();
    FakeOpener& opener = *fake;
    link->SetOpener(std::move(fake));
    opener.defaultWorks = defaultWorks;
    opener.fallbackWorks = fallbackWorks;
    QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == window->QueryBox(); }));

    QAccessibleInterface* found = Interface(link);
    found->actionInterface()->doAction(kPress);
    QCOMPARE(opener.defaultCalls, 1);
    QCOMPARE(opener.fallbackCalls, fallbackCalls);
    QCOMPARE(opener.lastUrl, std::string(kForumLink));
    QCOMPARE(link->IsVisited(), visited);
    QCOMPARE(bool(found->state().traversed), visited);
    QCOMPARE(link->TextColor(), ToQColor(visited ? kDarkRed : kGreen));
    // The focus stays where it was, and no other action name does anything.
    QCOMPARE(QApplication::focusWidget(), window->QueryBox());
    found->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(opener.defaultCalls, 1);
    QCOMPARE(Log.textChanged, 0);
  }

  // Entering the list from the keyboard puts the reader on a row: the first when there is no
  // current one (also after new rows replaced the old), else the row the user was on. Nothing is
  // selected on the way.
  void enteringTheListHasARow() {
    ResultListModel& rows = window->ResultList();
    const auto fill = [&rows](int count) {
      rows.DeleteAllRows();
      for (int row = 0; row < count; ++row) {
        rows.SetCellText(rows.AppendRow(), 1, "q?");
      }
    };
    ResultListView* list = window->ResultView();
    QLineEdit* box = window->QueryBox();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    const auto step = [](QWidget* to) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      return QApplication::focusWidget() == to;
    };
    // The row of the cell the table reports as focused, -1 for none.
    const auto focusedRow = [list] {
      QAccessibleTableInterface* table = Interface(list)->tableInterface();
      for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
          if (table->cellAt(row, column)->state().focused) {
            return row;
          }
        }
      }
      return -1;
    };

    fill(3);
    QVERIFY(step(list));
    QCOMPARE(focusedRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(step(box));
    QVERIFY(step(list));
    QCOMPARE(focusedRow(), 1);

    // A new search's rows: no current row any more. (The table's interface keeps its cells
    // through a reset until a bridge tells it of the reset, which the offscreen platform never
    // does, so the current index answers here.)
    QVERIFY(step(box));
    fill(2);
    QVERIFY(step(list));
    QCOMPARE(list->currentIndex(), list->model()->index(0, 0));
    QVERIFY(!list->selectionModel()->hasSelection());

    QVERIFY(step(box));
    fill(0);
    QVERIFY(step(list));
    QVERIFY(!list->currentIndex().isValid());
  }

 private:
  QPointer<MainWindow> window;
};

}  // namespace quivella::test

QTEST_MAIN(quivella::test::AccessibilityTest)
#include "accessibility_test.moc"
