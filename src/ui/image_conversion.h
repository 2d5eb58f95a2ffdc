#pragma once

#include "platform/bitmap32.h"

#include <QImage>

namespace quillaby::ui {

// Our ARGB pictures and Qt's, both ways; the only place the two meet.
QImage ToQImage(const Bitmap32& picture);
Bitmap32 FromQImage(const QImage& image);

} // namespace quillaby::ui
