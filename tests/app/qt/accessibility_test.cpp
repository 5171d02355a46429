// What assistive technology finds of every control of the Qt window, through the toolkit's
// accessibility interfaces: roles, names, descriptions, focusability, the hyperlink's one action
// and its name (the names, the count, the link's action and the row on entering the list are
// the shared behaviours' too, tests/app/window_behaviour_test.cpp). The events a reader hears
// (focus, announcements) need a platform bridge that the offscreen platform lacks: the end-to-end
// test over the desktop's accessibility bus checks those.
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
    QTest::newRow("count caption")
        << U("标签1") << int(QAccessible::StaticText) << U("共搜索到：") << QString() << false;
    QTest::newRow("count") << U("标签2") << int(QAccessible::StaticText) << QString() << QString()
                           << false;
    QTest::newRow("credit line") << U("标签3") << int(QAccessible::StaticText)
                                 << U("2015.4.18 (By:reedwarbler 000-0000)") << QString() << false;
    QTest::newRow("hyperlink") << U("超级链接框1") << int(QAccessible::Link)
                               << U("搜不到答案？欢迎来扩充答题！")
                               << QString::fromLatin1(kForumLink) << false;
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
      QCOMPARE(actions->localizedActionName(kPress), U("跳转"));
      QVERIFY(found->state().linked);
      QVERIFY(!found->state().traversed);
    }
    // The window holds them as its children, in the control table's order.
    QCOMPARE(found->parent()->object(), window.data());
  }

 private:
  QPointer<MainWindow> window;
};

}  // namespace quivella::test

QTEST_MAIN(quivella::test::AccessibilityTest)
#include "accessibility_test.moc"
