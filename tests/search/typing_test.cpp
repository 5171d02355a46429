// Typing into the real window: every keystroke runs the search against the bank in use and
// the list and count label show that keystroke's result; clearing the box lists every question.
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/event_wiring.h"
#include "app/program.h"
#include "app/qt/front_end.h"
#include "app/qt/main_window.h"
#include "app/qt/result_list_model.h"
#include "app/qt/result_list_view.h"
#include "app/query_handler.h"
#include "banks/bank_selection.h"
#include "banks/bank_state.h"
#include "platform/cp936.h"
#include "search/query_search.h"
#include "search/result_list_rows.h"
#include "tests/search/search_test_util.h"
#include "tests/support/scratch.h"

namespace quivella::test {
namespace {

Text ReadBank(const char* name) {
  return testing::FileBytes(std::string(QUIVELLA_RESOURCES_DIR) + "/" + name).value_or("");
}

QString Shown(const Text& text) { return QString::fromStdU16String(ToUtf16Unterminated(text)); }

// Types text into the box as one key press carrying it, as an input method delivers it.
void Type(QLineEdit* box, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QCoreApplication::sendEvent(box, &press);
}

}  // namespace

class TypingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qobject_cast<QApplication*>(QCoreApplication::instance())->setQuitOnLastWindowClosed(false);
    Matcher = std::make_unique<RegexObject>();
    BankText = ReadBank("kjxs.txt");
    QVERIFY(!BankText.empty());
    LastSelection.serial = 1;  // as after a selection: searches may be remembered
    LoadMainWindow(frontEnd, EventWiring{nullptr, &OnQueryChanged, nullptr});
    window = frontEnd.Window();
  }

  void cleanupTestCase() {
    delete window;
    Matcher.reset();
    BankText.clear();
    LastSelection = {};
  }

  void everyKeystrokeShowsItsOwnResult() {
    QLineEdit* box = window->QueryBox();
    auto* count = window->findChild<QLabel*>(QString::fromUtf8("标签2"));
    QVERIFY(count != nullptr);
    QCOMPARE(count->text(), QString());  // no search before the first edit

    RegexObject reference;
    ResultListRows expected;
    const QString query = QString::fromUtf8("中国的");
    // Typing, then backspace, which shows remembered searches: each as a fresh search shows it.
    for (qsizetype i = 0; i < 2 * query.size() - 1; ++i) {
      if (i < query.size()) {
        Type(box, query.mid(i, 1));
      } else {
        QTest::keyClick(box, Qt::Key_Backspace);
      }
      const std::u16string typed = box->text().toStdU16String();
      const std::optional<Text> label =
          RunQuerySearch(reference, BankText, FromUtf16WithPrivateUse(typed), expected);
      QVERIFY(label.has_value());
      QCOMPARE(count->text(), Shown(*label));
      QCOMPARE(window->ResultList().RowCount(), expected.RowCount());
      for (int r = 0; r < expected.RowCount(); ++r) {
        QCOMPARE(window->ResultList().CellText(r, 1), expected.CellText(r, 1));
      }
    }
    QVERIFY(count->text() != QString::fromUtf8("325 条"));

    // Clearing the box is an edit too: the empty query lists every question.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QString());
    QCOMPARE(count->text(), QString::fromUtf8("325 条"));
    QCOMPARE(window->ResultList().RowCount(), 325);
    QCOMPARE(window->ResultList().CellText(0, 0), Text("1"));
  }

  // The rows of a search point into the bank; the view reads from them what it read from rows
  // filled cell by cell: every cell's text and tooltip, and the cells of a selected row.
  void viewReadsWhatCellByCellRowsGive() {
    QLineEdit* box = window->QueryBox();
    ResultListView* view = window->ResultView();
    for (const char* typed : {"", "中国", "a", "[0-9]+.*年"}) {
      box->selectAll();
      if (*typed == '\0') {
        QTest::keyClick(box, Qt::Key_Delete);
      } else {
        Type(box, QString::fromUtf8(typed));
      }
      RegexObject reference;
      ResultListModel expected;
      QVERIFY(LiteralSearch(reference, BankText,
                            FromUtf16WithPrivateUse(box->text().toStdU16String()), expected));
      const ResultListModel& shown = window->ResultList();
      QCOMPARE(shown.rowCount(), expected.rowCount());
      QVERIFY(expected.rowCount() > 0);
      for (int r = 0; r < expected.rowCount(); ++r) {
        for (int c = 0; c < expected.columnCount(); ++c) {
          for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
            QCOMPARE(shown.data(shown.index(r, c), role),
                     expected.data(expected.index(r, c), role));
          }
        }
      }
      const int picked = expected.rowCount() / 2;
      view->selectRow(picked);
      const QModelIndexList selected = view->selectionModel()->selectedIndexes();
      QCOMPARE(selected.size(), expected.columnCount());
      for (const QModelIndex& cell : selected) {
        QCOMPARE(cell.row(), picked);
        QCOMPARE(view->model()->data(cell), expected.data(expected.index(picked, cell.column())));
      }
    }
  }

 private:
  QtFrontEnd frontEnd;
  MainWindow* window = nullptr;
};

}  // namespace quivella::test

QTEST_MAIN(quivella::test::TypingTest)
#include "typing_test.moc"
