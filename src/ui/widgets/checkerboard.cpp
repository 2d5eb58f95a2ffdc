/*
 * Fills an area with a checker pattern. The pattern comes from a 16-pixel tile holding two grey
 * and two white 8-pixel squares; the tile is built once and then reused.
 */
#include "ui/widgets/checkerboard.h"

#include <QPainter>
#include <QPixmap>

namespace quillaby::ui {

void PaintCheckerboard(QPainter& painter, const QRect& area, QPoint origin)
{
    static const QPixmap tile = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::white);
        QPainter tilePainter(&pixmap);
        const QColor grey(0xB0, 0xB0, 0xB0);
        tilePainter.fillRect(0, 0, 8, 8, grey);
        tilePainter.fillRect(8, 8, 8, 8, grey);
        return pixmap;
    }();
    painter.save();
    // The brush origin anchors the squares at origin. Saving and restoring hands the painter back
    // with its own brush origin.
    painter.setBrushOrigin(origin);
    painter.fillRect(area, QBrush(tile));
    painter.restore();
}

} // namespace quillaby::ui
