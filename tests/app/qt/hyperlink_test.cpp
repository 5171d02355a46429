// What only the Qt window's hyperlink has beyond the behaviours both windows share
// (tests/app/window_behaviour_test.cpp): a failed press after a visited one, only the left button
// opening, and the desktop's opener itself: the default handler for http, then the program
// registered for HTML, found and started through GIO.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/link_opener.h"
#include "app/qt/hyperlink.h"
#include "gui_fixture.h"

namespace quivella::test {
namespace {

// The address the fallback is given: a query and an encoded character must reach the program
// as they are, as one argument.
const QString kAddress = QStringLiteral("http://example.test/p/1?a=1&b=%E4%B8%AD");

// Set in a child process: open this address as a press on the link does (the default handler
// for http, else the HTML program) and exit with whether a program was started.
constexpr const char* kOpenerChildVariable = "QUIVELLA_HTML_PROGRAM_CHILD";
constexpr int kStarted = 0;
constexpr int kNotStarted = 3;

constexpr const char* kHtml = "text/html";
constexpr const char* kHttp = "x-scheme-handler/http";

// A desktop entry of a fake program: its path below applications/, its Exec line, and the one
// type it says it opens, if any.
struct FakeEntry {
  QString path;
  QString exec;
  const char* type = nullptr;
};
using FakeEntries = QList<FakeEntry>;

void WriteFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

}  // namespace
}  // namespace quivella::test

Q_DECLARE_METATYPE(quivella::test::FakeEntries)

namespace quivella::test {

class HyperlinkTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ConfigureTestApplication(); }

  void init() {
    window = LoadCountingWindow();
    link = Control<Hyperlink>(*window, "超级链接框1");
    auto fake = std::make_unique<FakeOpener>();
    opener = fake.get();
    link->SetOpener(std::move(fake));
    QTest::mouseMove(window.data(), QPoint(300, 200));  // start away from the link
  }
  void cleanup() { delete window.data(); }

  void failedPressClearsVisited() {
    opener->defaultWorks = true;
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    QVERIFY(link->IsVisited());
    opener->defaultWorks = false;
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    QVERIFY(!link->IsVisited());
    // Only the left button opens.
    QTest::mousePress(link, Qt::RightButton, {}, link->rect().center());
    QCOMPARE(opener->DefaultCalls(), 2);
  }

  void programOfTheDesktop_data() {
    QTest::addColumn<FakeEntries>("entries");
    QTest::addColumn<QString>("mimeapps");
    QTest::addColumn<QStringList>("started");  // the started program and its arguments

    QTest::newRow("nothing registered") << FakeEntries{} << QString() << QStringList{};
    // The default handler for http.
    QTest::newRow("a working default for http, not the HTML program")
        << FakeEntries{{"viewer.desktop", "viewer %U", kHtml},
                       {"browser.desktop", "browser %u", kHttp}}
        << "[Default Applications]\nx-scheme-handler/http=browser.desktop;\n"
        << QStringList{"browser", kAddress};
    QTest::newRow("a default for http that fails to start: the HTML program")
        << FakeEntries{{"gone.desktop", "/nonexistent/browser %u", kHttp},
                       {"viewer.desktop", "viewer %U", kHtml}}
        << "[Default Applications]\nx-scheme-handler/http=gone.desktop;\n"
        << QStringList{"viewer", kAddress};
    QTest::newRow("a default for http that fails to start and no HTML program")
        << FakeEntries{{"gone.desktop", "/nonexistent/browser %u", kHttp}}
        << "[Default Applications]\nx-scheme-handler/http=gone.desktop;\n"
        << QStringList{};
    // No handler for http: the HTML program.
    QTest::newRow("the one program that says it opens HTML")
        << FakeEntries{{"viewer.desktop", "viewer %U", kHtml}} << QString()
        << QStringList{"viewer", kAddress};
    QTest::newRow("default named by a desktop id in a subfolder")
        << FakeEntries{{"other.desktop", "other %u", kHtml},
                       {"vendor/web.desktop", "web %u", kHtml}}
        << "[Default Applications]\ntext/html=vendor-web.desktop;\n"
        << QStringList{"web", kAddress};
    QTest::newRow("only an added association")
        << FakeEntries{{"viewer.desktop", "viewer %U"}}
        << "[Added Associations]\ntext/html=viewer.desktop;\n"
        << QStringList{"viewer", kAddress};
    QTest::newRow("a default that opens only files is passed over")
        << FakeEntries{{"editor.desktop", "editor %F", kHtml},
                       {"browser.desktop", "browser --new %u", kHtml}}
        << "[Default Applications]\ntext/html=editor.desktop;\n"
        << QStringList{"browser", "--new", kAddress};
    QTest::newRow("a default that is not installed is passed over")
        << FakeEntries{{"gone.desktop", "/nonexistent/browser %u", kHtml},
                       {"browser.desktop", "browser %u", kHtml}}
        << "[Default Applications]\ntext/html=gone.desktop;\n"
        << QStringList{"browser", kAddress};
  }

  void programOfTheDesktop() {
    QFETCH(FakeEntries, entries);
    QFETCH(QString, mimeapps);
    QFETCH(QStringList, started);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QByteArray record = root.filePath(QStringLiteral("record")).toUtf8();
    QMap<QByteArray, QByteArray> idsOfType;
    for (const FakeEntry& fake : entries) {
      // The Exec line's first word becomes a recording script of that name, unless it is a
      // path.
      QString exec = fake.exec;
      const QString program = exec.section(u' ', 0, 0);
      if (!program.startsWith(u'/')) {
        const QString script = root.filePath(QStringLiteral("bin/") + program);
        WriteFile(script, "#!/bin/sh\nprintf '%s\\n' " + program.toUtf8() + " \"$@\" > \"" +
                              record + ".part\"\nmv \"" + record + ".part\" \"" + record + "\"\n");
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        exec.replace(0, program.size(), script);
      }
      QByteArray entry =
          "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + exec.toUtf8() + "\n";
      if (fake.type != nullptr) {
        // The desktop reads these from its cache, which installing an entry updates.
        entry += QByteArray("MimeType=") + fake.type + ";\n";
        idsOfType[fake.type] += QString(fake.path).replace(u'/', u'-').toUtf8() + ';';
      }
      WriteFile(root.filePath(QStringLiteral("data/applications/") + fake.path), entry);
    }
    if (!idsOfType.isEmpty()) {
      QByteArray cache = "[MIME Cache]\n";
      for (auto it = idsOfType.cbegin(); it != idsOfType.cend(); ++it) {
        cache += it.key() + '=' + it.value() + '\n';
      }
      WriteFile(root.filePath(QStringLiteral("data/applications/mimeinfo.cache")), cache);
    }
    if (!mimeapps.isEmpty()) {
      WriteFile(root.filePath(QStringLiteral("config/mimeapps.list")), mimeapps.toUtf8());
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), root.filePath(QStringLiteral("none")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("none")));
    environment.insert(QString::fromLatin1(kOpenerChildVariable), kAddress);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60'000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), started.isEmpty() ? kNotStarted : kStarted);
    const QString recordPath = QString::fromUtf8(record);
    if (started.isEmpty()) {
      QVERIFY(!QFile::exists(recordPath));
      return;
    }
    // The program runs on its own; wait for what it wrote.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(recordPath); }, 30'000));
    QFile recorded(recordPath);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recorded.readAll()).split(u'\n', Qt::SkipEmptyParts), started);
  }

 private:
  QPointer<MainWindow> window;
  Hyperlink* link = nullptr;
  FakeOpener* opener = nullptr;
};

}  // namespace quivella::test

int main(int argc, char** argv) {
  const QByteArray address = qgetenv(quivella::test::kOpenerChildVariable);
  if (!address.isEmpty()) {
    quivella::DesktopLinkOpener opener;
    const bool started = quivella::OpenLink(
        opener, std::string_view(address.constData(), static_cast<std::size_t>(address.size())));
    return started ? quivella::test::kStarted : quivella::test::kNotStarted;
  }
  QApplication application(argc, argv);
  quivella::test::HyperlinkTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "hyperlink_test.moc"
