#include "export/thumbnail.h"

#include "export/xcursor_writer.h"

namespace quillaby {

Bitmap32 RenderThumbnail(const TKAniCur& document, int size)
{
    Bitmap32 thumbnail(size, size, 0);
    thumbnail.SetMode(DrawMode::Blend);
    if (document.FrameCount() == 0 || document.StepCount() == 0)
        return thumbnail;
    const XcursorImage image =
        RenderXcursorImage(document.StepFrame(0), static_cast<std::uint32_t>(size));
    const int left = (size - image.width) / 2, top = (size - image.height) / 2;
    auto pixel = image.pixels.begin();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            thumbnail.SetPixel(left + x, top + y, Unpremultiply(*pixel++));
    return thumbnail;
}

} // namespace quillaby
