// The start-up benchmark's reference on Linux: a bare Qt window of the program's size, shown,
// with nothing in it. It ends when the window is closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare Qt window"));
  window.setFixedSize(599, 387);
  window.show();
  return QApplication::exec();
}
