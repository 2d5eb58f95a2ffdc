/*
 * Builds test documents the way the application does and runs the exporter on them. Frames are
 * made from pictures, added to a TKAniCur, packed, saved to memory and loaded into a fresh
 * document, which the export tests then pass to ExportAndWalk. Timeline then cuts the walked movie
 * into tag descriptions for each frame, and Bitmaps turns it into decoded bitmaps.
 */
#include "swf_documents.h"

#include "platform/stream.h"

#include <gtest/gtest.h>

namespace quillaby::swftest {

std::unique_ptr<TKExIcon> FrameFromPicture(PixelFormat format, const Bitmap& picture,
                                           std::uint32_t rate, const Palette* palette)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(format);
    frame->SetWidth(picture.Width());
    frame->SetHeight(picture.Height());
    // The palette is set only when one is given, and before FromGraphic draws the picture into the
    // frame.
    if (palette)
        frame->SetPalette(*palette);
    frame->FromGraphic(picture);
    frame->Rate = rate;
    return frame;
}

std::unique_ptr<TKExIcon> FrameFromArgb(const Bitmap32& picture, std::uint32_t rate)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(pf32bit);
    frame->SetWidth(picture.Width());
    frame->SetHeight(picture.Height());
    frame->FromBitmap32(picture);
    frame->Rate = rate;
    return frame;
}

Bitmap Picture(int width, int height, TColor key, const std::function<TColor(int, int)>& colorAt)
{
    Bitmap picture(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, colorAt(x, y));
    picture.SetTransparent(true);
    picture.SetTransparentColor(key);
    return picture;
}

std::unique_ptr<TKAniCur> SavedDocument(std::vector<std::unique_ptr<TKExIcon>> frames)
{
    TKAniCur built;
    for (auto& frame : frames)
        built.AddFrame(std::move(frame));
    // The document is packed before it is saved, as the header comment describes.
    built.Pack(0, 0);
    MemoryStream stream;
    built.SaveToStream(stream);
    // Rewound so that the load reads from the first byte written, not from the end of the data.
    stream.SetPosition(0);
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(stream);
    return document;
}

// Wraps the single frame in a vector for the overload above.
std::unique_ptr<TKAniCur> SavedDocument(std::unique_ptr<TKExIcon> frame)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    frames.push_back(std::move(frame));
    return SavedDocument(std::move(frames));
}

ExportedMovie ExportAndWalk(const TKAniCur& document, const SwfExportOptions& options,
                            const ProgressFn& progress)
{
    MemoryStream out;
    ExportSwf(document, options, out, progress);
    ExportedMovie result;
    result.bytes = out.Bytes();
    result.movie = WalkSwf(result.bytes);
    return result;
}

std::vector<std::vector<std::string>> Timeline(const SwfMovie& movie)
{
    // One list per frame the header counts. A tag after the last ShowFrame has no frame to go in,
    // so it fails the test and is dropped.
    std::vector<std::vector<std::string>> frames(static_cast<std::size_t>(movie.frameCount));
    for (const SwfTag& tag : movie.tags) {
        if (tag.code == kShowFrame)
            continue;
        if (tag.frame >= movie.frameCount) {
            ADD_FAILURE() << Describe(tag) << " after the last ShowFrame";
            continue;
        }
        frames[static_cast<std::size_t>(tag.frame)].push_back(Describe(tag));
    }
    return frames;
}

std::vector<SwfBitmap> Bitmaps(const SwfMovie& movie)
{
    std::vector<SwfBitmap> bitmaps;
    // Both lossless kinds are decoded, in file order.
    for (const SwfTag& tag : movie.tags)
        if (tag.code == kDefineBitsLossless2 || tag.code == kDefineBitsLossless)
            bitmaps.push_back(ReadBitmap(tag));
    return bitmaps;
}

} // namespace quillaby::swftest
