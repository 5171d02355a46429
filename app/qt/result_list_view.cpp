// The result list's view over ResultListModel.
#include "app/qt/result_list_view.h"

#include <QAccessible>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "app/qt/palette.h"
#include "app/qt/result_list_model.h"

namespace quivella {
namespace {

// Draws the cells without hover highlight, and shows a row label's tooltip only when the label
// is cut off.
class ResultListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event == nullptr || event->type() != QEvent::ToolTip) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString whole = index.data(Qt::ToolTipRole).toString();
    if (whole.isEmpty() || sizeHint(option, index).width() <= option.rect.width()) {
      QToolTip::hideText();
      event->ignore();
      return false;
    }
    QToolTip::showText(event->globalPos(), whole, view, option.rect);
    return true;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_MouseOver;
  }
};

}  // namespace

ResultListView::ResultListView(ResultListModel* model, QWidget* parent) : QTableView(parent) {
  setModel(model);
  setItemDelegate(new ResultListDelegate(this));
  // A new set of rows is laid out at once, once the headers have taken it in (they were
  // connected to the model before this), instead of by the toolkit's own layout after the next
  // pass of the event loop: a keystroke's rows are then painted once, with the scroll bars as
  // they stay, not once before that layout and again after it.
  connect(model, &QAbstractItemModel::modelReset, this, &ResultListView::executeDelayedItemsLayout);

  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Tab leaves the list for the next tab stop instead of walking its cells.
  setTabKeyNavigation(false);
  setMouseTracking(false);
  viewport()->setAttribute(Qt::WA_Hover, false);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);  // pressed like a button; nothing is sorted
  header->setSortIndicatorShown(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setSectionResizeMode(QHeaderView::Interactive);
  for (int column = 0; column < static_cast<int>(kResultColumns.size()); ++column) {
    header->resizeSection(column, kResultColumns[static_cast<std::size_t>(column)].width);
  }

  QPalette colours = palette();
  colours.setColor(QPalette::Text, ToQColor(kBlue));
  colours.setColor(QPalette::Base, ToQColor(kWhite));
  setPalette(colours);
  selectionColours = {colours.color(QPalette::Highlight), colours.color(QPalette::HighlightedText)};
  ShowSelection(false);
}

void ResultListView::ShowSelection(bool shown) {
  // The row panel and the cell are both painted from these two roles, so a selected row looks
  // like any other while the list is unfocused; the selection itself stays.
  QPalette colours = palette();
  colours.setColor(QPalette::Highlight,
                   shown ? selectionColours.first : colours.color(QPalette::Base));
  colours.setColor(QPalette::HighlightedText,
                   shown ? selectionColours.second : colours.color(QPalette::Text));
  setPalette(colours);
}

void ResultListView::focusInEvent(QFocusEvent* event) {
  ShowSelection(true);
  // Entered from the keyboard with no current cell, the toolkit makes the first one current.
  QTableView::focusInEvent(event);
  // The toolkit reports the focus on the table itself only after this handler, and so after any
  // report on a cell made current here: a reader would then say "table" and nothing of the row it
  // is on. Report the current cell once that is done.
  QMetaObject::invokeMethod(this, &ResultListView::ReportFocusOnCurrentCell, Qt::QueuedConnection);
}

void ResultListView::ReportFocusOnCurrentCell() {
  if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid()) {
    return;
  }
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
  QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
  if (cells == nullptr) {
    return;
  }
  QAccessibleInterface* cell = cells->cellAt(currentIndex().row(), currentIndex().column());
  const int child = cell != nullptr ? table->indexOfChild(cell) : -1;
  if (child < 0) {
    return;
  }
  QAccessibleEvent focus(this, QAccessible::Focus);
  focus.setChild(child);
  QAccessible::updateAccessibility(&focus);
}

void ResultListView::focusOutEvent(QFocusEvent* event) {
  ShowSelection(false);
  QTableView::focusOutEvent(event);
}

}  // namespace quivella

// The meta-object code of the class, compiled here so that a program linking only this file
// does not pull in the meta-objects of every other class of the library.
#include "moc_result_list_view.cpp"
