/*
 * Builds test frames and cursor documents in code. MakeFrame fills a frame from a pixel function:
 * directly as ARGB for 32-bit frames, or through a 24-bit bitmap with a transparent key colour for
 * the other formats. Sample, SampleFrame, PictureFrame and SizedFrame build patterns and sizes on
 * top of it. Reopened adds, packs, saves to memory and loads back, and BuildCursor and WriteCursor
 * drive that from a CursorRecipe.
 */
#include "support/documents.h"

#include "platform/stream.h"

#include <fstream>

namespace quillaby::test {

std::unique_ptr<TKExIcon> MakeFrame(PixelFormat format, int width, int height, const PixelFn& pixel,
                                    std::uint32_t rate)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(format);
    frame->SetWidth(width);
    frame->SetHeight(height);
    frame->Rate = rate;
    // A 32-bit frame takes every alpha as given, so partial transparency survives.
    if (format == pf32bit) {
        Bitmap32 argb(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb.SetPixel(x, y, pixel(x, y));
        frame->FromBitmap32(argb);
        return frame;
    }
    Bitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color32 c = pixel(x, y);
            // Below 32 bits, alpha 0 becomes kBuildKey and any other alpha is dropped, keeping
            // only the colour.
            b.SetRaw(x, y, AlphaOf32(c) == 0 ? kBuildKey : ColorOf32(c));
        }
    // The key must be marked transparent before FromGraphic, so that its pixels become transparent
    // in the frame.
    b.SetTransparent(true);
    b.SetTransparentColor(kBuildKey);
    frame->FromGraphic(b);
    return frame;
}

Color32 Sample(int x, int y)
{
    // The left column and top row are transparent.
    if (x == 0 || y == 0)
        return kClear;
    static const TColor colors[] = {clRed, clLime, clBlue, clYellow, clBlack, clWhite, clNavy};
    // The index walks the seven colours diagonally. For example, (1, 1) gives 3 % 7 = 3, clYellow,
    // and a shift in x moves the stripes.
    return Opaque(colors[(x + 2 * y) % 7]);
}

std::unique_ptr<TKExIcon> SampleFrame(PixelFormat format, int size, std::uint32_t rate, int shift)
{
    return MakeFrame(
        format, size, size, [shift](int x, int y) { return Sample(x + shift, y); }, rate);
}

std::unique_ptr<TKExIcon> PictureFrame(int picture, int side, std::uint32_t rate,
                                       PixelFormat format)
{
    if (format == pf32bit)
        return MakeFrame(
            format, side, side,
            [picture](int x, int y) {
                return MakeColor32(255, (x * 8) & 0xFF, (picture * 60) & 0xFF, y * 4);
            },
            rate);
    // Fewer colours: the picture's number moves the sample's stripes.
    return SampleFrame(format, side, rate, picture);
}

std::unique_ptr<TKExIcon> SizedFrame(int picture, const std::vector<int>& sides, PixelFormat format,
                                     const std::vector<Hotspot>& hotspots, std::uint32_t rate)
{
    // at(0) throws on an empty sides list. The first side makes the frame, and the others are
    // added as images to it.
    auto frame = PictureFrame(picture, sides.at(0), rate, format);
    for (std::size_t i = 1; i < sides.size(); ++i)
        frame->AddImage(PictureFrame(picture, sides[i], rate, format)->Images()[0]);
    // Hotspots past the number of sides are ignored, and images without one keep their default.
    for (std::size_t i = 0; i < hotspots.size() && i < sides.size(); ++i)
        frame->SetImageHotspot(static_cast<int>(i), hotspots[i]);
    frame->CursorMode = true;
    return frame;
}

std::unique_ptr<TKAniCur> Reopened(std::vector<std::unique_ptr<TKExIcon>> frames,
                                   std::uint16_t hotspotX, std::uint16_t hotspotY,
                                   const std::string& title, const std::string& author)
{
    TKAniCur built;
    built.Title = title;
    built.Author = author;
    for (auto& frame : frames)
        built.AddFrame(std::move(frame));
    built.Pack(hotspotX, hotspotY);
    MemoryStream stream;
    built.SaveToStream(stream);
    // The stream is rewound before loading, since saving left the position at its end.
    stream.SetPosition(0);
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(stream);
    return document;
}

std::unique_ptr<TKAniCur> BuildCursor(const CursorRecipe& recipe)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (std::size_t i = 0; i < recipe.pictures.size(); ++i) {
        const std::uint32_t rate =
            i < recipe.rates.size() ? recipe.rates[i] : static_cast<std::uint32_t>(10 + i);
        frames.push_back(PictureFrame(recipe.pictures[i], recipe.side, rate, recipe.format));
    }
    return Reopened(std::move(frames), recipe.hotspotX, recipe.hotspotY, recipe.title,
                    recipe.author);
}

void WriteCursor(const std::string& path, const CursorRecipe& recipe)
{
    BuildCursor(recipe)->SaveToFile(path);
}

void WriteCursor(const std::string& path, const std::vector<int>& pictures, int side,
                 const std::string& title, const std::string& author)
{
    CursorRecipe recipe;
    recipe.pictures = pictures;
    recipe.side = side;
    recipe.title = title;
    recipe.author = author;
    WriteCursor(path, recipe);
}

Bitmap32 Argb(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    frame.ToBitmap32(argb);
    return argb;
}

std::vector<std::uint8_t> Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace quillaby::test
