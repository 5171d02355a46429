// The Qt main window: a fixed-frame top-level window with a tiled background picture and the
// seven controls of the fixed control table (app/window_description.h): query box, result list,
// three labels, the forum hyperlink, the hourly timer.
//
// The window forwards its events to its controller (app/window_controller.h), which runs the
// handlers, and does what the shell asks through the window port (app/window_port.h). Esc closes
// it from any control; closing destroys it.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/window_controller.h"
#include "app/window_description.h"
#include "app/window_port.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace quivella {

class Hyperlink;
class ResultListModel;
class ResultListView;

class MainWindow : public QWidget, public WindowPort {
  Q_OBJECT

 public:
  // Builds the window and its controls, hidden, at its centred place, its events going to
  // controller, which it attaches itself to. The timer starts here.
  explicit MainWindow(std::shared_ptr<WindowController> controller);
  ~MainWindow() override;

  // WindowPort
  std::u16string QueryText() const override;
  void ShowRows(std::shared_ptr<const ResultRows> rows) override;
  void SetCountCaption(std::u16string_view caption) override;
  void RestartTimer(std::chrono::milliseconds interval) override;
  void PostTask(std::function<void()> task) override;
  // The query box and the result list take spoken as their accessible description.
  void DescribeCount(std::u16string_view spoken) override;
  void StartAnnouncementWait(std::chrono::milliseconds wait) override;
  // Announces spoken where the toolkit can (Qt 6.8 on).
  void Announce(std::u16string_view spoken) override;

  WindowController& Controller() const { return *controller; }
  ResultListModel& ResultList();

  QLineEdit* QueryBox() const { return queryBox; }
  ResultListView* ResultView() const { return resultView; }
  Hyperlink* Link() const { return link; }
  QTimer* Timer() const { return timer; }

  // Replaces the background; a null picture leaves button face everywhere.
  void SetBackground(const QPixmap& picture);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConfigureWindow();
  void BuildControls();
  QWidget* BuildQueryBox(const ControlDescription& row);
  QWidget* BuildResultList(const ControlDescription& row);
  QWidget* BuildLabel(const ControlDescription& row);
  QWidget* BuildHyperlink(const ControlDescription& row);
  void BuildTimer(const ControlDescription& row);
  void FitOuterSize();

  std::shared_ptr<WindowController> controller;
  QPixmap background;
  QLineEdit* queryBox = nullptr;
  ResultListModel* resultModel = nullptr;
  ResultListView* resultView = nullptr;
  QLabel* countCaptionLabel = nullptr;
  QLabel* countLabel = nullptr;
  Hyperlink* link = nullptr;
  QTimer* timer = nullptr;
  QTimer* announceTimer = nullptr;  // the wait before the count is announced
};

// Returns the window's outer top-left: centred over the whole primary screen, not its work
// area.
QPoint CentredPlace();

}  // namespace quivella
