// The hyperlink control drawn by the program.
#include "app/qt/hyperlink.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "app/qt/palette.h"

namespace quivella {
namespace {

// The link's own font: 13 pixels high, normal weight, underlined, in the desktop's face.
QFont LinkFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(kLinkFontPixelHeight);
  font.setWeight(static_cast<QFont::Weight>(kLinkFontWeight));
  font.setItalic(false);
  font.setUnderline(true);
  font.setStrikeOut(false);
  return font;
}

// What assistive technology sees of the link. The caption is painted, not held by a child label,
// so without this the control would be an anonymous filler with no action.
class HyperlinkInterface : public QAccessibleWidget {
 public:
  explicit HyperlinkInterface(Hyperlink* link) : QAccessibleWidget(link, QAccessible::Link) {}

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return Link().Caption();
      case QAccessible::Description:
        return Link().Target();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State current = QAccessibleWidget::state();
    current.linked = true;
    current.traversed = Link().IsVisited();
    return current;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  // The press action as a reader names it to the player.
  QString localizedActionName(const QString& name) const override {
    return name == pressAction() ? QString::fromUtf8(kLinkActionName)
                                 : QAccessibleWidget::localizedActionName(name);
  }

  void doAction(const QString& name) override {
    if (name == pressAction()) {
      Link().Open();
    }
  }

 private:
  Hyperlink& Link() const { return *static_cast<Hyperlink*>(widget()); }
};

QAccessibleInterface* HyperlinkInterfaceFactory(const QString&, QObject* object) {
  if (auto* link = qobject_cast<Hyperlink*>(object)) {
    return new HyperlinkInterface(link);
  }
  return nullptr;
}

}  // namespace

Hyperlink::Hyperlink(const QString& text, std::string address, QWidget* parent)
    : QWidget(parent), caption(text), state(std::move(address)) {
  setFont(LinkFont(font()));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  // Pointer moves must arrive without a button held, to see the pointer leave while captured.
  setMouseTracking(true);
  // Once per process, before anyone can ask for this link's interface.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&HyperlinkInterfaceFactory);
    return true;
  }();
  static_cast<void>(factoryInstalled);
}

void Hyperlink::SetOpener(std::unique_ptr<LinkOpener> replacement) {
  state.SetOpener(std::move(replacement));
}

QColor Hyperlink::TextColor() const { return ToQColor(state.TextColour()); }

void Hyperlink::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ButtonFace());
  painter.setFont(font());
  painter.setPen(TextColor());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
}

void Hyperlink::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  SetHovered(true);
}

void Hyperlink::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  SetHovered(false);
}

void Hyperlink::mouseMoveEvent(QMouseEvent* event) {
  // While captured, every move comes here; leaving the rectangle ends the hover.
  SetHovered(rect().contains(event->position().toPoint()));
  event->accept();
}

void Hyperlink::mousePressEvent(QMouseEvent* event) {
  if (!rect().contains(event->position().toPoint())) {
    SetHovered(false);  // a press outside while captured
    QWidget::mousePressEvent(event);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  Open();
  event->accept();
}

void Hyperlink::Open() {
  const bool visitedChanged = state.Press();
  update();
  if (visitedChanged) {
    QAccessible::State changed;
    changed.traversed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void Hyperlink::hideEvent(QHideEvent* event) {
  SetHovered(false);
  QWidget::hideEvent(event);
}

void Hyperlink::SetHovered(bool value) {
  if (!state.SetHovered(value)) {
    return;
  }
  if (value) {
    grabMouse();
  } else {
    releaseMouse();
  }
  update();
}

}  // namespace quivella

// The meta-object code of the class, compiled here so that a program linking only this file
// does not pull in the meta-objects of every other class of the library.
#include "moc_hyperlink.cpp"
