// What the keyboard and the query box do in the Qt window: start-up focus, Enter and F1 ignored,
// one text-changed event per editing action and none at start-up, the query box's length against
// the regex layer's, and the query box's handler filling the list and the count label.
#include <QClipboard>
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <string_view>

#include "app/event_wiring.h"
#include "app/qt/result_list_model.h"
#include "app/query_handler.h"
#include "banks/bank_state.h"
#include "gui_fixture.h"
#include "regex/regex_parser.h"
#include "search/query_search.h"

namespace quivella::test {

class InputTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ConfigureTestApplication(); }
  void init() { window = LoadCountingWindow(); }
  void cleanup() { delete window.data(); }

  void startsWithFocusInQueryBoxAndNoSearch() {
    QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == window->QueryBox(); }));
    QCOMPARE(Log.created, 1);
    QCOMPARE(Log.textChanged, 0);
    QCOMPARE(Log.periodic, 0);
    QVERIFY(Control<QLabel>(*window, "标签2")->text().isEmpty());
    QCOMPARE(window->ResultList().RowCount(), 0);
  }

  void enterAndF1DoNothing() {
    for (QWidget* target : {static_cast<QWidget*>(window->QueryBox()),
                            static_cast<QWidget*>(Control<QTableView>(*window, "超级列表框1"))}) {
      target->setFocus(Qt::TabFocusReason);
      QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }));
      for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1}) {
        QTest::keyClick(target, key);
      }
      QCOMPARE(QApplication::focusWidget(), target);
    }
    QVERIFY(window->isVisible());
    QVERIFY(!window->Controller().IsClosing());
    QCOMPARE(Log.textChanged, 0);
    QVERIFY(window->QueryBox()->text().isEmpty());
  }

  void oneEventPerEdit_data() {
    QTest::addColumn<QTestEventList>("setUp");
    QTest::addColumn<QTestEventList>("edit");
    QTest::addColumn<int>("events");
    QTest::addColumn<QString>("textAfter");

    QTestEventList none;
    QTestEventList abc;
    abc.addKeyClicks(QStringLiteral("abc"));
    QTestEventList abcSelected = abc;
    abcSelected.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    QTestEventList abcUndone = abc;
    abcUndone.addKeyClick(Qt::Key_Z, Qt::ControlModifier);

    QTestEventList typeOne;
    typeOne.addKeyClicks(QStringLiteral("a"));
    QTestEventList typeTwo;
    typeTwo.addKeyClicks(QStringLiteral("xy"));
    QTestEventList paste;
    paste.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTestEventList deleteKey;
    deleteKey.addKeyClick(Qt::Key_Delete);
    QTestEventList backspace;
    backspace.addKeyClick(Qt::Key_Backspace);
    QTestEventList cut;
    cut.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    QTestEventList undo;
    undo.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    QTestEventList redo;
    redo.addKeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);

    QTest::newRow("type one character") << none << typeOne << 1 << U("a");
    QTest::newRow("type two characters") << none << typeTwo << 2 << U("xy");
    QTest::newRow("paste") << none << paste << 1 << U("粘贴 text");
    QTest::newRow("delete a selection") << abcSelected << deleteKey << 1 << QString();
    QTest::newRow("backspace") << abc << backspace << 1 << U("ab");
    QTest::newRow("cut") << abcSelected << cut << 1 << QString();
    QTest::newRow("undo") << abc << undo << 1 << QString();
    QTest::newRow("redo") << abcUndone << redo << 1 << U("abc");
  }

  void oneEventPerEdit() {
    QFETCH(QTestEventList, setUp);
    QFETCH(QTestEventList, edit);
    QFETCH(int, events);
    QFETCH(QString, textAfter);
    QGuiApplication::clipboard()->setText(U("粘贴 text"));
    QLineEdit* box = window->QueryBox();
    setUp.simulate(box);
    Log.textChanged = 0;
    edit.simulate(box);
    QCOMPARE(box->text(), textAfter);
    QCOMPARE(Log.textChanged, events);
  }

  void queryChangeFillsListAndCount() {
    // The program's own handler on a small bank: two questions hold "ab", one does not.
    delete window.data();
    Matcher = std::make_unique<RegexObject>();
    BankText = "abc?x\r\nABD?y\r\nqq?z\r\n";
    window = LoadWindow(EventWiring{nullptr, &OnQueryChanged, nullptr});
    QLineEdit* box = window->QueryBox();
    auto* count = Control<QLabel>(*window, "标签2");

    QTest::keyClicks(box, QStringLiteral("ab"));
    QCOMPARE(window->ResultList().RowCount(), 2);
    QCOMPARE(count->text(), U("2 条"));

    // An invalid pattern empties the list and leaves the count.
    QTest::keyClicks(box, QStringLiteral("("));
    QCOMPARE(window->ResultList().RowCount(), 0);
    QCOMPARE(count->text(), U("2 条"));

    // A character with no code page 936 form matches nothing; as "?" it would match all.
    QTest::keyClick(box, Qt::Key_Backspace);
    QKeyEvent thai(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, U("\u0e01"));
    QCoreApplication::sendEvent(box, &thai);
    QCOMPARE(window->ResultList().RowCount(), 0);
    QCOMPARE(count->text(), U("0 条"));

    // The box takes a paste whole. A query as long as the longest pattern is searched; one unit
    // more is invalid like any other query, not cut back to the rows of a text nobody typed.
    // (A class keeps the compiled pattern small: the engine has limits of its own on that.)
    const QString longest = QStringLiteral("[ab") +
                            QString(static_cast<int>(regex::kMaxPatternLength) - 4, u'b') + u']';
    for (const QString& pasted : {longest, longest + u'Q'}) {
      box->clear();
      QTest::keyClicks(box, QStringLiteral("qq"));
      QCOMPARE(count->text(), U("1 条"));
      QGuiApplication::clipboard()->setText(pasted);
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box->text(), pasted);
      const bool fits = pasted.size() <= static_cast<int>(regex::kMaxPatternLength);
      QCOMPARE(window->ResultList().RowCount(), fits ? 2 : 0);
      QCOMPARE(count->text(), fits ? U("2 条") : U("1 条"));
    }

    delete window.data();
    Matcher.reset();
    BankText.clear();
  }

 private:
  QPointer<MainWindow> window;
};

}  // namespace quivella::test

QTEST_MAIN(quivella::test::InputTest)
#include "input_test.moc"
