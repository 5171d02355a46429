// The start-up benchmark's honest reference on Linux: a Qt window with the program's seven
// controls, their texts, colours and fonts, the background picture and the icon, built from the
// window's fixed description (app/window_description.h) in the classic Windows style, and shown.
// It does none of the program's own work: no banks, no network, no regular expression, no
// search. So the toolkit's font and theme set-up for Chinese text and the picture's decode count
// here as they do in the program. It ends when the window is closed.
//
//   controls_qt RESOURCES_DIR   (the folder with background.jpg and icon.png)
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <limits>

#include "app/window_description.h"

namespace {

using namespace quivella;

QColor ToQColor(Colour colour) { return QColor(colour.red, colour.green, colour.blue); }
QRect ToQRect(const Rect& place) { return QRect(place.left, place.top, place.width, place.height); }

// Sets role to colour in every colour group of widget's palette.
void SetColour(QWidget& widget, QPalette::ColorRole role, Colour colour) {
  QPalette palette = widget.palette();
  palette.setColor(role, ToQColor(colour));
  widget.setPalette(palette);
}

// An empty list with the three column captions, as the program's list before the first search.
class EmptyRows : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(kResultColumns.size());
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
      return {};
    }
    return QString::fromUtf16(kResultColumns[static_cast<std::size_t>(section)].caption);
  }
};

// The link: its caption painted centred in its 13-pixel underlined font on the button face.
class Link : public QWidget {
 public:
  Link(const QString& text, QWidget* parent) : QWidget(parent), caption(text) {
    QFont look = font();
    look.setPixelSize(kLinkFontPixelHeight);
    look.setWeight(static_cast<QFont::Weight>(kLinkFontWeight));
    look.setUnderline(true);
    setFont(look);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kButtonFace));
    painter.setPen(ToQColor(kControlTable[5].textColour));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
  }

 private:
  QString caption;
};

// The window: the picture tiled behind the controls of the control table.
class Window : public QWidget {
 public:
  explicit Window(const QString& resources) {
    setWindowTitle(QStringLiteral("Same-controls Qt window"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kOuterWidth, kOuterHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect whole = screen->geometry();
      const Point place = CentredPlace({whole.x(), whole.y(), whole.width(), whole.height()});
      move(place.x, place.y);
    }
    SetColour(*this, QPalette::Window, kButtonFace);
    background = QPixmap(resources + QStringLiteral("/background.jpg"));
    QWidget* previousStop = nullptr;
    for (const ControlDescription& row : kControlTable) {
      QWidget* control = Build(row);
      if (control == nullptr) {
        continue;
      }
      control->setObjectName(QString::fromUtf8(row.name));
      control->setGeometry(ToQRect(row.place));
      if (row.accessibleName != nullptr) {
        control->setAccessibleName(QString::fromUtf8(row.accessibleName));
      }
      if (!row.tabStop) {
        control->setFocusPolicy(Qt::NoFocus);
      } else {
        if (previousStop != nullptr) {
          setTabOrder(previousStop, control);
        }
        previousStop = control;
      }
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kButtonFace));
    painter.drawTiledPixmap(rect(), background, QPoint(0, 0));
  }

 private:
  // Makes the control of row, or starts the timer; nullptr for the timer.
  QWidget* Build(const ControlDescription& row) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
      case ControlKind::QueryBox: {
        auto* box = new QLineEdit(text, this);
        box->setMaxLength(std::numeric_limits<int>::max());
        SetColour(*box, QPalette::Text, row.textColour);
        SetColour(*box, QPalette::Base, kWhite);
        box->setFocus(Qt::OtherFocusReason);
        return box;
      }
      case ControlKind::ResultList: {
        auto* list = new QTableView(this);
        list->setModel(new EmptyRows(list));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setWordWrap(false);
        list->setCornerButtonEnabled(false);
        list->verticalHeader()->hide();
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
        QHeaderView* header = list->horizontalHeader();
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (int column = 0; column < static_cast<int>(kResultColumns.size()); ++column) {
          header->resizeSection(column, kResultColumns[static_cast<std::size_t>(column)].width);
        }
        SetColour(*list, QPalette::Text, row.textColour);
        SetColour(*list, QPalette::Base, kWhite);
        return list;
      }
      case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, ToQColor(kButtonFace));
        palette.setColor(QPalette::WindowText, ToQColor(row.textColour));
        label->setPalette(palette);
        return label;
      }
      case ControlKind::Hyperlink:
        return new Link(text, this);
      case ControlKind::Timer: {
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->start(row.interval);
        return nullptr;
      }
    }
    return nullptr;
  }

  QPixmap background;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QString resources = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
    QApplication::setStyle(style);
  }
  QApplication::setWindowIcon(QIcon(resources + QStringLiteral("/icon.png")));
  Window window(resources);
  window.winId();  // the native window made while hidden, as the program does
  window.show();
  window.activateWindow();
  window.raise();
  return QApplication::exec();
}
