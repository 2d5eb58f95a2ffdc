/*
 * Writes a GIF test file through giflib: it opens the file, builds one global colour map from the
 * palette, and writes a GIF89 screen descriptor. Then, for each frame, it writes an optional
 * graphics control extension, the image descriptor and the index rows, and finally closes the
 * file.
 */
#include "gif_fixture.h"

#include <gif_lib.h>

#include <stdexcept>

namespace quillaby::test {

void WriteGifFixture(const std::string& path, int width, int height, const Palette& palette,
                     const std::vector<GifFixtureFrame>& frames)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        throw std::runtime_error("cannot create the GIF fixture");
    // The map size is the palette size rounded up to a power of two, and never less than 2: five
    // colours go 2, 4, then 8.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (std::size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = GifColorType{static_cast<GifByteType>(RedOf(palette[i])),
                                      static_cast<GifByteType>(GreenOf(palette[i])),
                                      static_cast<GifByteType>(BlueOf(palette[i]))};
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (const auto& f : frames) {
        if (f.control) {
            GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        // Each frame's indices must hold width times height entries; they are read one row of
        // width entries at a time.
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data()) + y * f.width, f.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
}

} // namespace quillaby::test
