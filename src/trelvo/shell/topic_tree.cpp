#include "topic_tree.h"

#include <QHeaderView>
#include <QPainter>

namespace tvx {

namespace {

constexpr int BoxHalf = 4; // the expand box is 9 x 9 pixels

// A dotted line of every other pixel, the dots lined up on the view's
// grid so that the pieces of neighbouring rows join.
void DottedLine(QPainter* painter, QPoint from, QPoint to)
{
    if (from.x() == to.x()) {
        for (int y = from.y(); y <= to.y(); ++y) {
            if (((from.x() + y) & 1) == 0)
                painter->drawPoint(from.x(), y);
        }
    } else {
        for (int x = from.x(); x <= to.x(); ++x) {
            if (((x + from.y()) & 1) == 0)
                painter->drawPoint(x, from.y());
        }
    }
}

} // namespace

TopicTree::TopicTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // Long topics scroll sideways instead of being cut with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // The selected topic stays visible while another window has the focus
    // (the editor takes it back after every click here).
    QPalette p = palette();
    for (QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

void TopicTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const int step = indentation();
    if (step <= 0)
        return;
    const int columns = rect.width() / step; // one per ancestor, then the item's own
    const int midY = rect.top() + rect.height() / 2;
    const QColor lineColor = palette().color(QPalette::Dark);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(lineColor);

    QModelIndex current = index;
    for (int column = columns - 1; column >= 0 && current.isValid(); --column) {
        const int left = rect.left() + column * step;
        const int midX = left + step / 2;
        const bool siblingBelow = current.sibling(current.row() + 1, 0).isValid();
        if (column == columns - 1) {
            const bool firstOfAll = !current.parent().isValid() && current.row() == 0;
            if (!firstOfAll)
                DottedLine(painter, { midX, rect.top() }, { midX, midY });
            if (siblingBelow)
                DottedLine(painter, { midX, midY }, { midX, rect.bottom() });
            DottedLine(painter, { midX, midY }, { left + step - 2, midY });
            if (model()->hasChildren(current)) {
                const QRect box(midX - BoxHalf, midY - BoxHalf, 2 * BoxHalf, 2 * BoxHalf);
                painter->fillRect(box.adjusted(0, 0, 1, 1), palette().color(QPalette::Base));
                painter->drawRect(box);
                painter->setPen(palette().color(QPalette::Text));
                painter->drawLine(midX - 2, midY, midX + 2, midY);
                if (!isExpanded(current))
                    painter->drawLine(midX, midY - 2, midX, midY + 2);
                painter->setPen(lineColor);
            }
        } else if (siblingBelow) {
            DottedLine(painter, { midX, rect.top() }, { midX, rect.bottom() });
        }
        current = current.parent();
    }
    painter->restore();
}

} // namespace tvx
