// The Qt main window: a fixed-frame top-level window with a tiled background picture and the
// seven controls of the fixed control table (app/window_description.h): query box, result list,
// three labels, the forum hyperlink, the hourly timer.
//
// The window forwards its three events to the shell (app/shell_window.h), which runs the
// handlers. Esc closes it from any control; closing destroys it.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/shell_window.h"
#include "app/window_description.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace quivella {

class Hyperlink;
class ResultListModel;
class ResultListView;

class MainWindow : public QWidget, public ShellWindow {
  Q_OBJECT

 public:
  // Builds the window and its controls, hidden, at its centred place, its events going to
  // wiring's handlers. The timer starts here.
  explicit MainWindow(const EventWiring& wiring = EventWiring{});
  ~MainWindow() override;

  // ShellWindow
  std::u16string QueryText() const override;
  void ShowRows(std::shared_ptr<const ResultRows> rows) override;
  // The query box and the result list take the two labels' text as their accessible
  // description, and where the toolkit can announce, it is announced once the typing has
  // settled.
  void SetCountCaption(std::u16string_view caption) override;
  void RestartTimer(std::chrono::milliseconds interval) override;
  void PostTask(std::function<void()> task) override;

  // Returns what the two count labels show together, e.g. "共搜索到：80 条".
  QString CountText() const;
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
  void AnnounceCount();

  QPixmap background;
  QLineEdit* queryBox = nullptr;
  ResultListModel* resultModel = nullptr;
  ResultListView* resultView = nullptr;
  QLabel* countCaptionLabel = nullptr;
  QLabel* countLabel = nullptr;
  Hyperlink* link = nullptr;
  QTimer* timer = nullptr;
  QTimer* announceTimer = nullptr;  // only where the toolkit has announcements
};

// Returns the window's outer top-left: centred over the whole primary screen, not its work
// area.
QPoint CentredPlace();

}  // namespace quivella
