/*
 * Renders a document's first step as a square picture on a transparent background. It picks the
 * frame image nearest the requested size and resamples it as X cursor export does. It then blends
 * the unpremultiplied pixels centred into the picture.
 */
#include "export/thumbnail.h"

#include "export/xcursor_writer.h"

namespace quillaby {

Bitmap32 RenderThumbnail(const TKAniCur& document, int size)
{
    Bitmap32 thumbnail(size, size, 0);
    thumbnail.SetMode(DrawMode::Blend);
    if (document.FrameCount() == 0 || document.StepCount() == 0)
        return thumbnail;
    // The image nearest the size asked loses least when it is resampled.
    const TKExIcon& frame = document.StepFrame(0);
    const int nearest = frame.NearestImage({size, size});
    Bitmap32 argb;
    TKExIconCursor::ToVisibleBitmap32(*frame.Images()[static_cast<std::size_t>(nearest)], argb);
    const XcursorImage image = RenderXcursorImage(frame, argb, static_cast<std::uint32_t>(size));
    // Integer halves centre the image: a 32-wide image in a 48 picture starts at x 8.
    const int left = (size - image.width) / 2, top = (size - image.height) / 2;
    auto pixel = image.pixels.begin();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            thumbnail.SetPixel(left + x, top + y, Unpremultiply(*pixel++));
    return thumbnail;
}

} // namespace quillaby
