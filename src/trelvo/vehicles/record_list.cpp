#include "record_list.h"

#include "encoding.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <iterator>

namespace tvx {

namespace {

// The number's column, then RecordColumns.
constexpr int ColumnWidths[] = { 30, 74, 70, 42, 42, 42, 44, 44, 36, 36, 175 };
constexpr int ColumnCount = static_cast<int>(std::size(ColumnWidths));
static_assert(ColumnCount == 1 + static_cast<int>(RecordColumns.size()));

// A cell shows at most this many characters of a text (the record keeps it
// whole): a name of megabytes from a damaged file would make every repaint
// of the list take seconds. No column is wide enough to show more.
constexpr std::size_t CellTextLimit = 256;

} // namespace

RecordList::RecordList(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(ColumnCount);
    QStringList titles { QString::fromLatin1(NumberColumn) };
    for (const char* column : RecordColumns)
        titles << QString::fromLatin1(column);
    setHeaderLabels(titles);
    for (int i = 0; i < ColumnCount; ++i)
        setColumnWidth(i, ColumnWidths[i]);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);

    // The selected row stays marked when the list has no focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);

    QList<QTreeWidgetItem*> items;
    items.reserve(RecordCount);
    for (int n = 1; n <= RecordCount; ++n) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::number(n));
        items << item;
    }
    addTopLevelItems(items);
}

void RecordList::ShowRecord(int number, const VehicleRecord& record)
{
    QTreeWidgetItem* item = topLevelItem(number - 1);
    if (!item)
        return;
    const auto texts = RowTexts(record);
    for (int i = 0; i < 10; ++i)
        item->setText(i + 1, FromWin1252(texts[static_cast<std::size_t>(i)].substr(0, CellTextLimit)));
}

int RecordList::SelectedNumber() const
{
    const auto selected = selectedItems();
    return selected.isEmpty() ? 0 : indexOfTopLevelItem(selected.front()) + 1;
}

void RecordList::SelectNumber(int number)
{
    QTreeWidgetItem* item = number >= 1 ? topLevelItem(number - 1) : nullptr;
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

// Only the left button acts on the list: a right or middle click would move
// the highlight without making that row the current record.
void RecordList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void RecordList::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit LeftClicked();
}

void RecordList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit LeftDoubleClicked();
}

} // namespace tvx
