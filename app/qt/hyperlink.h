// The hyperlink control: a caption drawn by the program, underlined and centred on button face,
// coloured by its hover and visited states (app/hyperlink_state.h). A left press opens the target
// at once. While the pointer is over it the control holds the mouse capture, so it sees the
// pointer leave its rectangle.
//
// A screen reader finds it as a link: its caption as name, its address as description, one
// action (press) that opens it as a left press does, and the visited state as traversed. It never
// takes the focus, so it is outside the Tab order.
#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <string>

#include "app/hyperlink_state.h"

namespace quivella {

class Hyperlink : public QWidget {
  Q_OBJECT

 public:
  Hyperlink(const QString& caption, std::string target, QWidget* parent);

  // Replaces the opener, so tests never start a browser.
  void SetOpener(std::unique_ptr<LinkOpener> replacement);

  QString Caption() const { return caption; }
  QString Target() const { return QString::fromStdString(state.Target()); }
  bool IsHovered() const { return state.IsHovered(); }
  bool IsVisited() const { return state.IsVisited(); }
  QColor TextColor() const;

  // Opens the target, as a left press on the link does: the default handler first, then the HTML
  // program. The link counts as visited when either was started.
  void Open();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void SetHovered(bool value);

  QString caption;
  HyperlinkState state;
};

}  // namespace quivella
