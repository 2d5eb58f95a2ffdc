#pragma once

#include <QListView>

#include <functional>

namespace quillaby::ui {

// Our own drag cursor for the frame list, painted once: two frame cards with arrows going both
// ways, centred, since a drag cursor's hot spot is its centre.
QPixmap SwapDragCursor();

// The Frames page's list: large icons in rows, several selected items, no renaming, and a drag
// that swaps the first selected step with the one it is dropped on instead of moving rows.
class FrameListView : public QListView
{
    Q_OBJECT
public:
    explicit FrameListView(QWidget* parent = nullptr);

    // The lowest selected row; -1 without a selection.
    int FirstSelectedRow() const;

signals:
    // A frame dropped on another: the two steps exchange places.
    void swapRequested(int from, int to);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace quillaby::ui
