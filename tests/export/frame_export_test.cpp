/*
 * Tests single-frame export: EditedFrameBitmap, ExportFrameImage's choice of output format from
 * the file extension, and the PNG save and load pair, along with the JPEG decoder's refusal of bad
 * input. Most frames come from AlphaFrame or the shared SampleFrame and MakeFrame helpers. Written
 * icons and cursors are reloaded through TKExIcon and TKExCursor and compared pixel for pixel with
 * their source. A final test hands every written file to Pillow in one run and, when installed,
 * hands icons and cursors to icotool.
 */
#include "export/frame_export.h"
#include "external_tools.h"
#include "platform/errors.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillaby {
namespace {

using test::kClear;
using test::MakeFrame;
using test::Opaque;

// MakeColor32 takes alpha first: column 0 is clear, and pixel (x, y) has alpha 40*x+10 and colour
// (30*y, 200, 60), so (1, 1) is alpha 50 on (30, 200, 60), the value the tests below look up.
std::unique_ptr<TKExIcon> AlphaFrame()
{
    return MakeFrame(pf32bit, 6, 5, [](int x, int y) {
        return x == 0 ? kClear : MakeColor32(40 * x + 10, 30 * y, 200, 60);
    });
}

// Equal alpha everywhere and equal colour wherever something shows.
void ExpectSameVisible(const Bitmap32& a, const Bitmap32& b)
{
    // The sizes are asserted first so the index loop cannot read past the end of the shorter
    // bitmap.
    ASSERT_EQ(a.Pixels().size(), b.Pixels().size());
    for (std::size_t i = 0; i < a.Pixels().size(); ++i) {
        const Color32 p = a.Pixels()[i], q = b.Pixels()[i];
        EXPECT_EQ(AlphaOf32(p), AlphaOf32(q)) << "pixel " << i;
        if (AlphaOf32(p) != 0) {
            EXPECT_EQ(p, q) << "pixel " << i;
        }
    }
}

// The whole file is read into memory and handed to DecodePng as one buffer.
PngPicture ReadPng(const std::string& path)
{
    const auto bytes = test::Slurp(path);
    return DecodePng(bytes.data(), bytes.size());
}

TEST(EditedFrameBitmap, Is32BitWithAlphaOr24BitOnTheBackground)
{
    // AlphaFrame pixel (1, 1) keeps alpha 50 and colour (30, 200, 60) separately; it is not
    // blended onto the lime background.
    const Bitmap argb = EditedFrameBitmap(*AlphaFrame(), clLime);
    EXPECT_EQ(argb.Format(), pf32bit);
    EXPECT_EQ(argb.Alpha(1, 1), 50);
    EXPECT_EQ(argb.Pixel(1, 1), MakeColor(30, 200, 60));

    // A 4-bit frame has no alpha channel, so it is rendered to 24 bit with its clear pixels, such
    // as (0, 0) here, painted in the background colour, which also becomes the bitmap's
    // transparent colour.
    const Bitmap flat = EditedFrameBitmap(*test::SampleFrame(pf4bit, 8), clLime);
    EXPECT_EQ(flat.Format(), pf24bit);
    EXPECT_EQ(flat.Pixel(0, 0), clLime);
    EXPECT_EQ(flat.TransparentColor(), clLime);
}

TEST(ExportFrameImage, PngKeepsAlphaOfA32BitFrameElseNamesTheBackgroundTransparent)
{
    test::TemporaryFolder folder;
    const std::string path = folder.File("frame.png");
    EditedFrameSettings settings;
    settings.background = clLime;

    ASSERT_TRUE(ExportFrameImage(*AlphaFrame(), settings, path));
    PngPicture png = ReadPng(path);
    EXPECT_EQ(png.colorType, kPngRgba);
    // The PNG keeps the same ARGB value, alpha 50 over (30, 200, 60).
    EXPECT_EQ(png.pixels.Pixel(1, 1), MakeColor32(50, 30, 200, 60));

    ASSERT_TRUE(ExportFrameImage(*test::SampleFrame(pf24bit, 8), settings, path));
    png = ReadPng(path);
    EXPECT_EQ(png.colorType, kPngRgb);
    EXPECT_TRUE(png.hasTransparency);
    // The lime background reads back with alpha 0 because the PNG marks that colour as
    // transparent.
    EXPECT_EQ(png.pixels.Pixel(0, 0), Color32Of(clLime, 0));

    // A 32-bit frame after a 24-bit one still keeps its alpha: the setting is not switched off.
    ASSERT_TRUE(ExportFrameImage(*AlphaFrame(), settings, path));
    EXPECT_EQ(ReadPng(path).colorType, kPngRgba);

    // With includeAlpha off, even a 32-bit frame is written as plain RGB.
    settings.includeAlpha = false;
    ASSERT_TRUE(ExportFrameImage(*AlphaFrame(), settings, path));
    EXPECT_EQ(ReadPng(path).colorType, kPngRgb);
}

TEST(ExportFrameImage, JpegUnderEitherNameAndNothingForOtherNames)
{
    test::TemporaryFolder folder;
    const auto frame =
        MakeFrame(pf24bit, 16, 16, [](int, int) { return Opaque(MakeColor(200, 40, 90)); });
    // The three spellings show that the extension is matched without regard to case and that both
    // "jpg" and "jpeg" select JPEG.
    for (const char* name : {"a.jpg", "b.JPEG", "c.Jpeg"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ExportFrameImage(*frame, EditedFrameSettings{}, folder.File(name)));
        const auto bytes = test::Slurp(folder.File(name));
        ASSERT_GE(bytes.size(), 2u);
        // FF D8 is the JPEG start-of-image marker.
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
        const TColor c = DecodeJpeg(bytes.data(), bytes.size()).Pixel(8, 8);
        // JPEG is lossy, so the centre pixel only has to lie within distance 12 of the solid
        // colour it was drawn in.
        EXPECT_LE(ColorDistance(c, MakeColor(200, 40, 90)), 12);
    }
    // The reader that later imports JPEG pictures refuses what is not one, without crashing.
    const std::vector<std::uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0xC0, 0, 3, 1, 2, 3};
    EXPECT_THAT(
        [&] { DecodeJpeg(garbage.data(), garbage.size()); },
        testing::ThrowsMessage<Error>(testing::StartsWith("The JPEG picture cannot be read")));
    // A zero length is refused too, even with a valid pointer.
    EXPECT_THROW(DecodeJpeg(garbage.data(), 0), Error);
    // An unknown extension, no extension, and ".png" followed by another extension all return
    // false and create no file, which shows that only the final extension counts.
    for (const char* name : {"d.tiff", "e", "f.png.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ExportFrameImage(*frame, EditedFrameSettings{}, folder.File(name)));
        EXPECT_FALSE(std::filesystem::exists(folder.File(name)));
    }
}

TEST(ExportFrameImage, IconAndCursorReadBackAsTheSamePictureAndTheCursorKeepsTheHotspot)
{
    test::TemporaryFolder folder;
    // An 8-bit frame with a palette of its own: the cursor must keep it.
    Palette palette;
    // Fills all 256 entries, each with a different red value.
    for (int i = 0; i < 256; ++i)
        palette.push_back(MakeColor(i, 255 - i, (i * 7) & 255));
    auto eight = std::make_unique<TKExIcon>();
    eight->SetPixelFormat(pf8bit);
    Bitmap picture(32, 32, pf24bit);
    // Column 0 takes the build key, which becomes the transparent colour; the others use entry x*8
    // + y%8, so (3, 10) uses entry 26 and (31, 7) reaches entry 255.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture.SetRaw(
                x, y, x == 0 ? test::kBuildKey : palette[static_cast<std::size_t>(x * 8 + y % 8)]);
    picture.SetTransparentColor(test::kBuildKey);
    eight->FromGraphicWithPalette(picture, palette);
    // A nonzero hotspot, so the cursor check below would notice if the save dropped it.
    eight->HotspotX = 9;

    // The vector is filled inside a lambda because unique_ptr is move-only and cannot be copied
    // out of an initializer list.
    const std::vector<std::unique_ptr<TKExIcon>> frames = [&] {
        std::vector<std::unique_ptr<TKExIcon>> list;
        list.push_back(std::move(eight));
        list.push_back(AlphaFrame());
        list.push_back(test::SampleFrame(pf1bit, 16));
        return list;
    }();
    for (const auto& frame : frames) {
        SCOPED_TRACE(static_cast<int>(frame->GetPixelFormat()));
        ASSERT_TRUE(ExportFrameImage(*frame, EditedFrameSettings{}, folder.File("f.ico")));
        TKExIcon icon;
        icon.LoadFromFile(folder.File("f.ico"));
        EXPECT_EQ(test::Argb(icon).Pixels(), test::Argb(*frame).Pixels());

        ASSERT_TRUE(ExportFrameImage(*frame, EditedFrameSettings{}, folder.File("f.cur")));
        TKExCursor cursor;
        cursor.LoadFromFile(folder.File("f.cur"));
        EXPECT_EQ(test::Argb(cursor).Pixels(), test::Argb(*frame).Pixels());
        // The cursor must keep the source pixel format, not convert it.
        EXPECT_EQ(cursor.GetPixelFormat(), frame->GetPixelFormat());
        EXPECT_EQ(cursor.ImageHotspot(0), frame->ImageHotspot(0));
    }
}

TEST(LoadEditedFrameFromPng, ReadsBackWhatSaveEditedFrameAsPngWrote)
{
    test::TemporaryFolder folder;
    const std::string path = folder.File("frame.png");
    // Each depth is saved and then loaded into an empty frame of the same format and size whose
    // transparent colour is the background used when saving.
    for (const PixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto frame = format == pf32bit ? AlphaFrame() : test::SampleFrame(format, 12);
        EditedFrameSettings settings;
        SaveEditedFrameAsPng(*frame, settings, path);
        auto back = std::make_unique<TKExIcon>();
        back->SetPixelFormat(format);
        back->SetWidth(frame->GetWidth());
        back->SetHeight(frame->GetHeight());
        back->TransparentColor = settings.background;
        LoadEditedFrameFromPng(*back, path);
        ExpectSameVisible(test::Argb(*back), test::Argb(*frame));
    }
}

// Every file written is read by Pillow, and icons and cursors by icoutils too.
TEST(ExportFrameImage, ThirdPartyReadersAcceptEveryFormat)
{
    QUILLABY_REQUIRE_PILLOW();
    test::TemporaryFolder folder;
    const auto frame32 = AlphaFrame();
    const auto frame4 = test::SampleFrame(pf4bit, 6);
    // Each case pairs a frame with a file name, which picks the format, and with the line the
    // script must print for it.
    const struct
    {
        const TKExIconCursor* frame;
        const char* name;
        const char* expected; // format, mode, size, transparency info
    } cases[] = {
        {frame32.get(), "a.bmp", "BMP RGB (6, 5) -"},
        {frame4.get(), "b.bmp", "BMP RGB (6, 6) -"},
        {frame32.get(), "c.jpg", "JPEG RGB (6, 5) -"},
        {frame4.get(), "d.jpeg", "JPEG RGB (6, 6) -"},
        {frame32.get(), "e.png", "PNG RGBA (6, 5) -"},
        {frame4.get(), "f.png", "PNG RGB (6, 6) (255, 0, 255)"},
        {frame32.get(), "g.gif", "GIF P (6, 5) 0 0"},
        {frame4.get(), "h.gif", "GIF P (6, 6) 0 0"},
        {frame32.get(), "i.psd", "PSD RGBA (6, 5) -"},
        {frame4.get(), "j.psd", "PSD RGB (6, 6) -"},
        {frame32.get(), "k.ico", "ICO RGBA (6, 5) -"},
        {frame4.get(), "l.ico", "ICO RGBA (6, 6) -"},
        {frame32.get(), "m.cur", "CUR RGBA (6, 5) -"},
        {frame4.get(), "n.cur", "CUR P (6, 6) -"},
    };
    // One Python run reads them all; for a GIF, the transparent pixel (0, 0) reads as alpha 0.
    const char* script = R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    im = Image.open(path)
    im.load()
    extra = "-"
    if im.format == "GIF":
        extra = "%d %d" % (im.convert("RGBA").getpixel((0, 0))[3], 0 if "transparency" in im.info else 1)
    elif "transparency" in im.info:
        extra = str(im.info["transparency"])
    print(im.format, im.mode, im.size, extra)
)";
    std::vector<std::string> paths;
    std::string expected;
    // Files are exported and their expected lines appended in one order, because the script prints
    // one line per path in argument order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paths.push_back(folder.File(c.name));
        ASSERT_TRUE(ExportFrameImage(*c.frame, EditedFrameSettings{}, paths.back()));
        expected += std::string(c.expected) + "\n";
    }
    // One Python process reads all fourteen files.
    const test::ToolResult result = test::RunPillow(script, paths);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, expected);

    // Pillow's checks have already passed, so a missing icotool skips only the icoutils part.
    if (!test::HaveTool("icotool"))
        GTEST_SKIP() << "icotool is not installed";
    for (const std::string& path : paths) {
        if (!path.ends_with(".ico") && !path.ends_with(".cur"))
            continue;
        SCOPED_TRACE(path);
        const bool cursor = path.ends_with(".cur");
        const test::ToolResult listed = test::RunTool("icotool -l " + test::Quoted(path));
        EXPECT_EQ(listed.status, 0) << listed.output;
        EXPECT_THAT(listed.output, testing::HasSubstr(cursor ? "--cursor" : "--icon"));
        // Both frames are 6 pixels wide, AlphaFrame 6 by 5 and the 4-bit one 6 by 6, so the same
        // width is expected for every file.
        EXPECT_THAT(listed.output, testing::HasSubstr("--width=6"));
        if (cursor) {
            EXPECT_THAT(listed.output, testing::HasSubstr("--hotspot-x=0 --hotspot-y=0"));
        }
    }
}

} // namespace
} // namespace quillaby
