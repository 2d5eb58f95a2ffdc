#pragma once

#include <QPoint>

class QPainter;
class QRect;

namespace quillaby::ui {

// What transparent pixels show in every picture view: 8 x 8 squares, grey $B0B0B0 with its
// top-left corner at `origin`, white beside it, filling `area`.
void PaintCheckerboard(QPainter& painter, const QRect& area, QPoint origin);

} // namespace quillaby::ui
