/*
 * An icon-mode list of frames in which dropping one frame onto another emits swapRequested for the
 * two rows. The view itself never moves rows. startDrag fills the drag with the model's mime data
 * and shows a custom swap cursor. The drag and drop handlers accept only that mime type and ignore
 * every other drag. The selection keeps its active colours while the view is unfocused.
 */
#include "ui/widgets/frame_list_view.h"

#include "ui/widgets/frame_list_model.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <climits>

namespace quillaby::ui {

namespace {

void Card(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(fill);
    painter.drawRect(rect);
    painter.setPen(QPen(fill.darker(160), 1));
    painter.drawLine(rect.topLeft() + QPointF(2, 3), rect.topRight() + QPointF(-2, 3));
}

void Arrow(QPainter& painter, QPointF from, QPointF to, qreal bend)
{
    QPainterPath path(from);
    // The curve bends through the midpoint shifted down by bend, so a negative bend arches it
    // upward.
    const QPointF middle = (from + to) / 2 + QPointF(0, bend);
    path.quadTo(middle, to);
    painter.setBrush(Qt::NoBrush);
    // A wider white stroke under the black one outlines the arrow so it stays visible on any
    // background.
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
    // The head's wings point back against the direction of travel: for a left-to-right arrow, side
    // is -1 and the wings sit 5 pixels left of to.
    const qreal side = to.x() > from.x() ? -1 : 1;
    QPolygonF head({to, to + QPointF(5 * side, -4), to + QPointF(5 * side, 4)});
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPolygon(head);
}

} // namespace

QPixmap SwapDragCursor()
{
    QPixmap cursor(32, 32);
    cursor.fill(Qt::transparent);
    QPainter painter(&cursor);
    painter.setRenderHint(QPainter::Antialiasing);
    // The .5 coordinates put the 1-pixel outlines on pixel centres, so antialiasing leaves them
    // sharp.
    Card(painter, QRectF(3.5, 10.5, 10, 12), QColor(0x6f, 0xa8, 0xdc));
    Card(painter, QRectF(18.5, 10.5, 10, 12), QColor(0xf6, 0xb2, 0x6b));
    // The top arrow runs left to right arching up, and the bottom one runs right to left arching
    // down.
    Arrow(painter, QPointF(8, 8), QPointF(24, 8), -6);
    Arrow(painter, QPointF(24, 25), QPointF(8, 25), 6);
    return cursor;
}

FrameListView::FrameListView(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    // Items stay in their grid; a drop is a swap we commit, never a move of the view's own.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setWrapping(true);
    setSpacing(4);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The selection stays as visible when the links or a dialog have the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

int FrameListView::FirstSelectedRow() const
{
    if (!selectionModel())
        return -1;
    // Takes the smallest top row over all selection ranges; if INT_MAX is left, nothing is
    // selected and -1 is returned.
    int first = INT_MAX;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        first = std::min(first, range.top());
    return first == INT_MAX ? -1 : first;
}

void FrameListView::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(indexes));
    // The drag shows the first selected row's icon at the view's icon size.
    const QModelIndex first = model()->index(FirstSelectedRow(), 0);
    drag->setPixmap(qvariant_cast<QIcon>(first.data(Qt::DecorationRole)).pixmap(iconSize()));
    drag->setDragCursor(SwapDragCursor(), Qt::MoveAction);
    // Not QListView's own: its move would take the rows out after the drop.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// Only our own items are taken: files dragged in from elsewhere go on to the main window, which
// opens them, instead of swapping two frames.
static bool OwnDrag(const QDropEvent* event)
{
    return event->mimeData() && event->mimeData()->hasFormat(FrameListModel::kMimeType);
}

void FrameListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!OwnDrag(event))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void FrameListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!OwnDrag(event))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void FrameListView::dropEvent(QDropEvent* event)
{
    if (!OwnDrag(event))
        return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The swap source is the first selected row. A drop on empty space or onto that same row emits
    // nothing.
    const int from = FirstSelectedRow();
    const QModelIndex target = indexAt(event->position().toPoint());
    if (from >= 0 && target.isValid() && target.row() != from)
        emit swapRequested(from, target.row());
}

} // namespace quillaby::ui
