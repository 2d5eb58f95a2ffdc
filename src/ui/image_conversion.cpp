/*
 * Copies pixels between Bitmap32 and QImage as raw 32-bit ARGB words, 4 bytes per pixel, with no
 * per-pixel conversion. Bitmap32 rows are packed at Width pixels each, while QImage rows are
 * reached through scanLine, which follows QImage's own row stride; that is why the copy goes one
 * row at a time.
 */
#include "ui/image_conversion.h"

#include <cstring>

namespace quillaby::ui {

QImage ToQImage(const Bitmap32& picture)
{
    // Color32 is 0xAARRGGBB in a 32-bit word, exactly QImage::Format_ARGB32.
    QImage image(picture.Width(), picture.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.Height(); ++y)
        std::memcpy(image.scanLine(y),
                    picture.Pixels().data() + static_cast<std::size_t>(y) * picture.Width(),
                    static_cast<std::size_t>(picture.Width()) * 4);
    return image;
}

Bitmap32 FromQImage(const QImage& source)
{
    // Any source format is turned into ARGB32 first, so the raw copy below can read 4 bytes per
    // pixel.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Bitmap32 picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.Pixels().data() + static_cast<std::size_t>(y) * picture.Width(),
                    image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
    return picture;
}

} // namespace quillaby::ui
