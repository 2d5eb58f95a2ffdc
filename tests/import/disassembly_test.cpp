/*
 * Tests the export of an animated cursor document to a disassembly and its import back into a
 * document. A disassembly is a CRLF text with a [MainInfo] section and one [FrameN] section per
 * step, each naming a PNG. Helpers write hand-made disassemblies and PNGs, and compare documents
 * step by step or picture by picture; a paletted frame need only match where its mask shows it.
 * The tests cover the text's layout and integer forms, the choice of transparent key, the refusal
 * of PNG names outside the disassembly's folder, exact round trips of titles and authors, and that
 * an export failing, stopped or killed midway leaves the previous disassembly loading. Linux-only
 * tests fork a child or mount a tiny file system, and the last test round-trips a corpus of real
 * cursors when one is present.
 */
#include "import/disassembly.h"

#include "imaging/frame_access.h"
#include "import/conversions.h"
#include "import/file_kind.h"
#include "import/ini_file.h"
#include "platform/errors.h"
#include "platform/png_codec.h"
#include "platform/temporary_files.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#if defined(__linux__)
#include <csignal>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillaby {
namespace {

using test::DocumentOf;
using test::Opaque;
using test::SampleFrame;
using test::Slurp;
using test::TemporaryFolder;
using test::WriteText;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Reads the whole file through Slurp and returns its bytes unchanged as a string, so CR and LF
// characters survive for the text checks.
std::string TextOf(const std::string& path)
{
    const auto bytes = Slurp(path);
    return std::string(bytes.begin(), bytes.end());
}

// Encodes the picture as an RGBA PNG and writes the bytes in binary mode, replacing any file
// already at the path.
void WritePng(const std::string& path, const Bitmap32& picture)
{
    const auto bytes = EncodePngRgba(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A picture with one colour in every pixel.
Bitmap32 Solid(int width, int height, Color32 color)
{
    return Bitmap32(width, height, color);
}

// A disassembly of `frames` steps, each a solid red PNG, with extra MainInfo and per-frame lines.
std::string WriteDisassembly(const TemporaryFolder& folder, const std::string& mainInfo, int frames,
                             const std::vector<std::string>& frameLines = {})
{
    // The empty first line and the CRLF line ends match what ExportDisassembly writes. mainInfo is
    // appended as given, so it must carry its own line ends, and a Generator line if the import is
    // to accept the file.
    std::string text = "\r\n[MainInfo]\r\n" + mainInfo;
    for (int n = 0; n < frames; ++n) {
        // Each step gets its own PNG, f0.png, f1.png and so on, all the same 32 x 32 red picture,
        // so the steps hold identical pictures.
        const std::string png = "f" + std::to_string(n) + ".png";
        WritePng(folder.File(png), Solid(32, 32, Opaque(clRed)));
        text += "[Frame" + std::to_string(n) + "]\r\nPNGFile=" + png + "\r\n";
        // Steps past the end of frameLines get only their PNGFile line.
        if (n < static_cast<int>(frameLines.size()))
            text += frameLines[static_cast<std::size_t>(n)] + "\r\n";
    }
    // The text always goes to anim.qbd, so a second call in the same folder overwrites the first.
    const std::string path = folder.File("anim.qbd");
    WriteText(path, text);
    return path;
}

// Compares the step counts, then for each step its rate, its pixel format and every ARGB pixel;
// the scoped trace names the failing step.
void ExpectSameSteps(const TKAniCur& a, const TKAniCur& b)
{
    ASSERT_EQ(a.StepCount(), b.StepCount());
    for (int s = 0; s < a.StepCount(); ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(a.StepRate(s), b.StepRate(s));
        EXPECT_EQ(a.StepFrame(s).GetPixelFormat(), b.StepFrame(s).GetPixelFormat());
        EXPECT_EQ(test::Argb(a.StepFrame(s)).Pixels(), test::Argb(b.StepFrame(s)).Pixels());
    }
}

// What a frame shows, as the document exposes it. A 32-bit frame: the colour and alpha of every
// pixel, which is all its PNG holds (its AND mask is rebuilt from the alpha). Any other frame:
// its AND mask and the colour of every pixel the mask leaves visible.
void ExpectSamePicture(const TKExIconCursor& a, const TKExIconCursor& b)
{
    ASSERT_EQ(a.GetPixelFormat(), b.GetPixelFormat());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    // A 32-bit frame is compared on every ARGB pixel, with no separate look at its mask.
    if (a.GetPixelFormat() == pf32bit) {
        const Bitmap32 argbA = test::Argb(a);
        const Bitmap32 argbB = test::Argb(b);
        // inner_product with plus and not_equal_to adds one for each position whose pixels differ,
        // so the result is the count of differing pixels.
        const auto differ =
            std::inner_product(argbA.Pixels().begin(), argbA.Pixels().end(), argbB.Pixels().begin(),
                               0, std::plus<>(), std::not_equal_to<>());
        EXPECT_EQ(differ, 0) << "pixels whose colour or alpha differ";
        return;
    }
    const Bitmap maskA = a.MaskBitmap();
    const Bitmap maskB = b.MaskBitmap();
    ASSERT_EQ(maskA.Width(), maskB.Width());
    const Bitmap32 shownA = VisibleArgb(a);
    const Bitmap32 shownB = VisibleArgb(b);
    // A pixel counts as differing if its mask value differs, or if it is visible in A (nonzero
    // alpha in A's visible picture) and its colour differs from B's. Colours under the mask are
    // not compared.
    int differ = 0;
    for (int y = 0; y < maskA.Height(); ++y)
        for (int x = 0; x < maskA.Width(); ++x)
            if (maskA.Raw(x, y) != maskB.Raw(x, y) ||
                (AlphaOf32(shownA.Pixel(x, y)) != 0 && shownA.Pixel(x, y) != shownB.Pixel(x, y)))
                ++differ;
    EXPECT_EQ(differ, 0) << "pixels whose mask or visible colour differ";
}

TEST(DisassemblyPngPath, ReplacesTheExtensionWithTheStepNumber)
{
    // For example, walk.qbd at step 10 becomes walk10.png in the same folder; a name with no
    // extension simply gets the number and .png appended.
    EXPECT_EQ(DisassemblyPngPath("/cur/walk.qbd", 0), "/cur/walk0.png");
    EXPECT_EQ(DisassemblyPngPath("/cur/walk.qbd", 10), "/cur/walk10.png");
    EXPECT_EQ(DisassemblyPngPath("/cur/walk", 1), "/cur/walk1.png");
}

TEST(ExportDisassembly, WritesTheTextFileAndOnePngPerStep)
{
    TemporaryFolder folder;
    // Two 4-bit steps with rates 6 and 9, the second picture shifted by one.
    const auto doc = DocumentOf(SampleFrame(pf4bit, 32, 6), SampleFrame(pf4bit, 32, 9, 1));
    ExportDisassembly(*doc, folder.File("a.qbd"), clFuchsia);
    const std::string text = TextOf(folder.File("a.qbd"));
    // The expected prefix fixes the key order: Generator, Title, Author, hotspot, size,
    // PixelFormat (2 for 4-bit), FrameCount, then TransparentColor by name. One section per step
    // follows, each with a Length equal to that step's rate.
    EXPECT_THAT(text, StartsWith("\r\n[MainInfo]\r\nGenerator=Quillaby\r\nTitle=Test\r\n"
                                 "Author=Tester\r\nHotspotX=3\r\nHotspotY=4\r\nHeight=32\r\n"
                                 "Width=32\r\nPixelFormat=2\r\nFrameCount=2\r\n"
                                 "TransparentColor=clFuchsia\r\n\r\n[Frame0]\r\nPNGFile=a0.png\r\n"
                                 "Length=6\r\n\r\n[Frame1]\r\nPNGFile=a1.png\r\nLength=9\r\n"));
    EXPECT_THAT(text, testing::EndsWith("\r\n"));
    EXPECT_EQ(text.find('\n', 0), 1u); // the first line is empty

    // The 4-bit frame's PNG is RGB with the background as its transparent colour.
    const auto png = Slurp(folder.File("a0.png"));
    const PngPicture picture = DecodePng(png.data(), png.size());
    // The test expects the key pixel at (0,0) to decode with alpha 0, while a shown colour at
    // (1,1) stays opaque.
    EXPECT_EQ(picture.colorType, kPngRgb);
    EXPECT_TRUE(picture.hasTransparency);
    EXPECT_EQ(AlphaOf32(picture.pixels.Pixel(0, 0)), 0);
    EXPECT_EQ(picture.pixels.Pixel(1, 1), Opaque(clYellow));
}

TEST(ExportDisassembly, NamesAColourWithoutANameInHexadecimal)
{
    TemporaryFolder folder;
    const auto doc = DocumentOf(SampleFrame(pf24bit));
    // A colour without a name is written as $ and eight hex digits, with the first MakeColor
    // argument in the low byte. So 0x12, 0x34, 0x56 give $00563412.
    ExportDisassembly(*doc, folder.File("a.qbd"), MakeColor(0x12, 0x34, 0x56));
    EXPECT_THAT(TextOf(folder.File("a.qbd")), HasSubstr("\r\nTransparentColor=$00563412\r\n"));
}

// One size of a cursor of several: the asked one (the first by default) with its own hotspot,
// named in the text, which reads back as any disassembly does.
TEST(ExportDisassembly, WritesOneSizeOfSeveralAndNamesIt)
{
    TemporaryFolder folder;
    TKAniCur doc;
    // Each step holds three sizes, 64, 48 and 32 pixels, each with its own hotspot; the last
    // argument is the step's rate, 4 then 7.
    doc.AddFrame(test::SizedFrame(1, {64, 48, 32}, pf8bit, {{10, 20}, {7, 15}, {5, 10}}, 4));
    doc.AddFrame(test::SizedFrame(2, {64, 48, 32}, pf8bit, {{10, 20}, {7, 15}, {5, 10}}, 7));
    doc.Pack(std::nullopt);
    // Each case pairs the size asked for with the index of the image it selects and the text the
    // Size line must carry. Asking for no size selects image 0.
    const struct
    {
        std::optional<ImageSize> asked;
        int image;
        const char* named;
    } cases[] = {{std::nullopt, 0, "64x64"},
                 {ImageSize{48, 48}, 1, "48x48"},
                 {ImageSize{32, 32}, 2, "32x32"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // Every case writes over the same a.qbd and its PNGs.
        ExportDisassembly(doc, folder.File("a.qbd"), clWhite, nullptr, c.asked);
        const std::string text = TextOf(folder.File("a.qbd"));
        // Size names the exported size, while Sizes still lists all three in the document's order.
        EXPECT_THAT(text, HasSubstr("\r\nSize=" + std::string(c.named) +
                                    "\r\nSizes=64x64,48x48,32x32\r\n"));
        // The hotspot written is that of the chosen image of the first frame.
        const Hotspot hotspot = doc.Frames[0]->ImageHotspot(c.image);
        EXPECT_THAT(text, HasSubstr("\r\nHotspotX=" + std::to_string(hotspot.x) +
                                    "\r\nHotspotY=" + std::to_string(hotspot.y) + "\r\n"));
        const auto back = ImportDisassembly(folder.File("a.qbd"));
        const ImageSize size = doc.Frames[0]->SizeOf(c.image);
        // The imported document has only the one exported size and the chosen image's hotspot, and
        // each step matches that image of the original step.
        EXPECT_EQ(back->Sizes(), std::vector<ImageSize>{size});
        EXPECT_EQ((Hotspot{back->HotspotX(), back->HotspotY()}), hotspot);
        ASSERT_EQ(back->StepCount(), 2);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(back->StepRate(s), doc.StepRate(s));
            ExpectSamePicture(*ImageOf(doc.StepFrame(s), c.image), back->StepFrame(s));
        }
    }
}

class DisassemblyRoundTrip : public testing::TestWithParam<PixelFormat>
{
};

TEST_P(DisassemblyRoundTrip, GivesTheSameStepsAndMergesIdenticalOnes)
{
    TemporaryFolder folder;
    const PixelFormat format = GetParam();
    // Three pictures shown in five steps.
    std::vector<std::unique_ptr<TKExIcon>> frames;
    // Shifts 0, 1, 0, 2, 1 give three distinct pictures over five steps. The reopened document
    // therefore merges to three frames, while each step keeps its own rate from 4 to 8.
    const int shifts[] = {0, 1, 0, 2, 1};
    const std::uint32_t rates[] = {4, 5, 6, 7, 8};
    for (int i = 0; i < 5; ++i)
        frames.push_back(SampleFrame(format, 16, rates[i], shifts[i]));
    const auto doc = test::Reopened(std::move(frames), 5, 6, "Walk", "Me");
    ASSERT_EQ(doc->FrameCount(), 3);

    ExportDisassembly(*doc, folder.File("walk.qbd"), clFuchsia);
    // The export writes one section and one PNG per step, five in all, even though two steps
    // repeat a picture.
    EXPECT_THAT(TextOf(folder.File("walk.qbd")), HasSubstr("FrameCount=5\r\n"));
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(std::filesystem::exists(folder.File("walk" + std::to_string(s) + ".png")));

    const auto back = ImportDisassembly(folder.File("walk.qbd"));
    // The import merges the repeated pictures again, back to three frames, and keeps the title,
    // author and hotspot.
    EXPECT_EQ(back->FrameCount(), 3);
    EXPECT_EQ(back->Title, "Walk");
    EXPECT_EQ(back->Author, "Me");
    EXPECT_EQ(back->HotspotX(), 5);
    EXPECT_EQ(back->HotspotY(), 6);
    ExpectSameSteps(*doc, *back);
}

// Runs the round trip once for each of the five pixel formats.
INSTANTIATE_TEST_SUITE_P(AllDepths, DisassemblyRoundTrip,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf24bit, pf32bit));

TEST(ImportDisassembly, KeepsPartialAlphaOfA32BitFrame)
{
    TemporaryFolder folder;
    const auto doc = DocumentOf(test::MakeFrame(
        pf32bit, 4, 2, [](int x, int y) { return MakeColor32(x * 60 + y, 10 * x, 20 * y, 200); }));
    ExportDisassembly(*doc, folder.File("a.qbd"), clWhite);
    const auto back = ImportDisassembly(folder.File("a.qbd"));
    EXPECT_EQ(test::Argb(back->StepFrame(0)).Pixel(3, 1), MakeColor32(181, 30, 20, 200));
    EXPECT_EQ(test::Argb(back->StepFrame(0)).Pixel(0, 0), MakeColor32(0, 0, 0, 200));
}

TEST(ImportDisassembly, ReadsBackEveryStepOfAnyDepthSizeAndMixWithItsWhitePixels)
{
    // White is the default background and one of the sample's colours; it must not be the key.
    const struct
    {
        const char* what;
        // Each row builds a fresh document: each paletted depth, 24-bit, a mix of depths across
        // steps, and 256 x 256 frames.
        std::function<std::unique_ptr<TKAniCur>()> build;
    } rows[] = {
        {"1-bit", [] { return DocumentOf(SampleFrame(pf1bit)); }},
        {"4-bit", [] { return DocumentOf(SampleFrame(pf4bit), SampleFrame(pf4bit, 32, 10, 1)); }},
        {"8-bit", [] { return DocumentOf(SampleFrame(pf8bit)); }},
        {"24-bit", [] { return DocumentOf(SampleFrame(pf24bit)); }},
        {"1-bit then 4-bit steps",
         [] { return DocumentOf(SampleFrame(pf1bit), SampleFrame(pf4bit, 32, 10, 3)); }},
        {"256 x 256, 32-bit", [] { return DocumentOf(SampleFrame(pf32bit, 256)); }},
        {"256 x 256, 4-bit", [] { return DocumentOf(SampleFrame(pf4bit, 256)); }},
    };
    TemporaryFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto doc = row.build();
        // Exporting with white asks for white as the key, but the sample already shows white, so
        // the export must write some other key.
        ExportDisassembly(*doc, folder.File("a.qbd"), clWhite);
        EXPECT_THAT(TextOf(folder.File("a.qbd")), Not(HasSubstr("TransparentColor=clWhite")));
        const auto back = ImportDisassembly(folder.File("a.qbd"));
        ASSERT_EQ(back->StepCount(), doc->StepCount());
        for (int s = 0; s < doc->StepCount(); ++s)
            ExpectSamePicture(doc->StepFrame(s), back->StepFrame(s));
    }
}

// A paletted frame of every colour its format holds, each a unit or so from another (the
// colour quantiser's histogram cannot tell them apart), over a row its mask hides.
std::unique_ptr<TKExIcon> CloseColoursFrame(PixelFormat format, int green)
{
    // ColorCount is the number of entries the format holds; the loop makes one palette entry, and
    // later one column, per entry.
    const int count = ColorCount(format);
    Palette palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(MakeColor(i, green, 4 - (i & 1)));
    Bitmap color(count, 2, pf24bit), mask(count, 2, pf24bit);
    for (int x = 0; x < count; ++x) {
        color.SetPixel(x, 0, palette[static_cast<std::size_t>(x)]);
        // Row 0 shows every palette entry under a black, visible mask; row 1 repeats entry 0 under
        // a white mask, which hides it.
        color.SetPixel(x, 1, palette[0]);
        mask.SetPixel(x, 0, clBlack);
        mask.SetPixel(x, 1, clWhite);
    }
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(format);
    frame->SetWidth(count);
    frame->SetHeight(2);
    frame->FromColorMaskPalette(color, mask, palette);
    return frame;
}

TEST(ImportDisassembly, APalettedFrameKeepsEveryColourItsFormatHolds)
{
    TemporaryFolder folder;
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit}) {
        SCOPED_TRACE(ColorCount(format));
        // Each frame its own palette.
        const auto doc = DocumentOf(CloseColoursFrame(format, 4), CloseColoursFrame(format, 9));
        ExportDisassembly(*doc, folder.File("a.qbd"), clWhite);
        const auto back = ImportDisassembly(folder.File("a.qbd"));
        ASSERT_EQ(back->StepCount(), 2);
        for (int s = 0; s < 2; ++s) {
            ExpectSamePicture(doc->StepFrame(s), back->StepFrame(s));
            std::set<Color32> shown;
            const Bitmap32 picture = VisibleArgb(back->StepFrame(s));
            for (int x = 0; x < picture.Width(); ++x)
                shown.insert(picture.Pixel(x, 0));
            // Row 0 of the read-back picture must still show as many distinct colours as the
            // format holds: 2, 16 or 256.
            EXPECT_EQ(static_cast<int>(shown.size()), ColorCount(format));
        }
    }
}

TEST(ExportDisassembly, KeysWithTheBackgroundOnlyWhenNoFrameShowsIt)
{
    TemporaryFolder folder;
    const auto doc = DocumentOf(SampleFrame(pf4bit), SampleFrame(pf4bit, 32, 10, 1));
    // Fuchsia appears in neither frame, so it is written as the key by its name.
    ExportDisassembly(*doc, folder.File("a.qbd"), clFuchsia);
    EXPECT_THAT(TextOf(folder.File("a.qbd")), HasSubstr("\r\nTransparentColor=clFuchsia\r\n"));
    // Red is shown only by the second frame: it still may not be the key.
    ExportDisassembly(*doc, folder.File("a.qbd"), clRed);
    const std::string text = TextOf(folder.File("a.qbd"));
    // A key line is still written, only with some colour other than red.
    EXPECT_THAT(text, HasSubstr("\r\nTransparentColor="));
    EXPECT_THAT(text, Not(HasSubstr("TransparentColor=clRed")));
}

TEST(ImportDisassembly, ReadsDefaultsAndEveryIntegerForm)
{
    TemporaryFolder folder;
    const std::string path =
        WriteDisassembly(folder,
                         "Generator= Quillaby \r\nTitle=  spaced = title  \r\nAuthor=\r\n"
                         "PixelFormat=6\r\nFrameCount=$3\r\n",
                         3, {"Length=0x1E", "Length=$1E", "Length=abc"});
    const auto doc = ImportDisassembly(path);
    EXPECT_EQ(doc->Title, "spaced = title");
    EXPECT_EQ(doc->Author, "Built with Quillaby");
    ASSERT_EQ(doc->StepCount(), 3);
    EXPECT_EQ(doc->StepRate(0), 30u);
    EXPECT_EQ(doc->StepRate(1), 30u);
    EXPECT_EQ(doc->StepRate(2), 10u);
    // Identical pictures merge; the default size and the hotspot are those of the defaults.
    EXPECT_EQ(doc->FrameCount(), 1);
    EXPECT_EQ(doc->StepFrame(0).GetWidth(), 32);
    EXPECT_EQ(doc->HotspotX(), 0);
}

TEST(ImportDisassembly, AcceptsAnyCaseOfTheSectionButOnlyTheExactGenerator)
{
    TemporaryFolder folder;
    const std::string path = folder.File("a.qbd");
    WritePng(folder.File("a0.png"), Solid(32, 32, Opaque(clRed)));
    const std::string frame = "[Frame0]\nPNGFile=a0.png\n";

    // Only LF line ends are used here, and the section name matches in any letter case.
    WriteText(path, "[mainINFO]\nGenerator=Quillaby\nFrameCount=1\n" + frame);
    EXPECT_EQ(ImportDisassembly(path)->StepCount(), 1);

    // The Generator key and value must match exactly, letter case included, and a missing
    // Generator line also rejects the file. Each of these gives the not-a-disassembly message.
    for (const char* generator : {"Generator=quillaby\n", "generator=Quillaby\n", ""}) {
        SCOPED_TRACE(generator);
        WriteText(path, std::string("[MainInfo]\n") + generator + "FrameCount=1\n" + frame);
        EXPECT_THAT([&] { ImportDisassembly(path); },
                    testing::ThrowsMessage<Error>(testing::StrEq(texts::kNotDisassembly)));
    }
}

TEST(ImportDisassembly, BuildsFramesOfTheStatedSizeFromAPngOfAnother)
{
    TemporaryFolder folder;
    const std::string path = folder.File("a.qbd");
    WritePng(folder.File("big.png"), Solid(50, 20, Opaque(clBlue)));
    // PixelFormat=3 reads as 8-bit. The 50 x 20 PNG is fitted to the stated 24 x 16 frame, and the
    // frame's last pixel is still the PNG's blue.
    WriteText(path, "[MainInfo]\nGenerator=Quillaby\nWidth=24\nHeight=16\nPixelFormat=3\n"
                    "FrameCount=1\n[Frame0]\nPNGFile=big.png\n");
    const auto doc = ImportDisassembly(path);
    EXPECT_EQ(doc->StepFrame(0).GetWidth(), 24);
    EXPECT_EQ(doc->StepFrame(0).GetHeight(), 16);
    EXPECT_EQ(doc->StepFrame(0).GetPixelFormat(), pf8bit);
    EXPECT_EQ(test::Argb(doc->StepFrame(0)).Pixel(23, 15), Opaque(clBlue));
}

TEST(ImportDisassembly, AMissingPngNamesItsPathAndStep)
{
    TemporaryFolder folder;
    const std::string path = WriteDisassembly(folder, "Generator=Quillaby\nFrameCount=4\n", 4);
    // Removing the third PNG makes the import fail at step 2, with a message quoting the full path
    // built from the folder.
    std::filesystem::remove(folder.File("f2.png"));
    const std::string expected = "The source PNG file \"" + folder.File("f2.png") +
                                 "\" from the frame number 2 was not found; import aborted.";
    EXPECT_THAT([&] { ImportDisassembly(path); },
                testing::ThrowsMessage<Error>(testing::StrEq(expected)));
}

TEST(ImportDisassembly, RejectsBadInputWithItsError)
{
    TemporaryFolder folder;
    WritePng(folder.File("good.png"), Solid(32, 32, Opaque(clRed)));
    // garbage.png holds bytes that do not decode as a PNG, and cut.png holds only the first 40
    // bytes of a valid one.
    WriteText(folder.File("garbage.png"), "\x89PNG\r\n\x1a\nthis is not a png at all");
    const auto good = Slurp(folder.File("good.png"));
    WriteText(folder.File("cut.png"), std::string(good.begin(), good.begin() + 40));
    // A folder with a PNG's name.
    std::filesystem::create_directory(folder.File("folder.png"));

    const std::string frame0 = "[Frame0]\nPNGFile=good.png\n";
    // Each row gives the text after the Generator line and the start of the error it must raise.
    const struct
    {
        const char* what;
        std::string text;
        std::string message; // the start of the message
    } rows[] = {
        {"absurd frame count", "FrameCount=2147483647\n" + frame0,
         "The source PNG file \"" + folder.File("") + "\" from the frame number 1"},
        {"no frames", "FrameCount=0\n" + frame0, "List index out of bounds"},
        {"negative frames", "FrameCount=-3\n" + frame0, "List index out of bounds"},
        {"huge width", "Width=100000\nFrameCount=1\n" + frame0, texts::kNotDisassembly},
        {"zero height", "Height=0\nFrameCount=1\n" + frame0, texts::kNotDisassembly},
        {"device format", "PixelFormat=0\nFrameCount=1\n" + frame0, texts::kPixelFormatNotValid},
        {"unknown format", "PixelFormat=42\nFrameCount=1\n" + frame0, texts::kPixelFormatNotValid},
        {"bad colour", "TransparentColor=clPlaid\nFrameCount=1\n" + frame0,
         "'clPlaid' is not a valid integer value"},
        {"garbage png", "FrameCount=1\n[Frame0]\nPNGFile=garbage.png\n",
         "The PNG picture cannot be read"},
        {"truncated png", "FrameCount=1\n[Frame0]\nPNGFile=cut.png\n",
         "The PNG picture cannot be read"},
        {"folder for a png", "FrameCount=1\n[Frame0]\nPNGFile=folder.png\n", "The source PNG file"},
    };
    // An enormous FrameCount fails at step 1, which has no section, so its PNG name is empty and
    // the message quotes the folder itself. A zero or negative count fails with a list index
    // error, and an out-of-range size is not a disassembly. PixelFormat 0 and 42 are invalid, and
    // an unknown colour name fails as a non-integer.
    const std::string path = folder.File("bad.qbd");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteText(path, "[MainInfo]\nGenerator=Quillaby\n" + row.text);
        EXPECT_THAT([&] { ImportDisassembly(path); },
                    testing::ThrowsMessage<Error>(StartsWith(row.message)));
    }
    // A missing .qbd raises a FileError whose message names the file.
    EXPECT_THAT([&] { ImportDisassembly(folder.File("none.qbd")); },
                testing::ThrowsMessage<FileError>(HasSubstr("none.qbd")));
}

// Declared here because the next test uses it before its definition below.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder);

// A .qbd names its PNGs; the names may lead only to files of its own folder. The files they
// try to reach are valid PNGs, so reading one would have made the import succeed.
TEST(ImportDisassembly, APngNameLeadingOutOfTheFolderIsRefusedWithItsStep)
{
    TemporaryFolder root;
    const std::filesystem::path folder = root.Path() / "qbd";
    const std::filesystem::path outside = root.Path() / "outside";
    // The disassembly's folder has a subfolder, and a sibling folder outside it holds the file the
    // names try to reach.
    std::filesystem::create_directories(folder / "sub");
    std::filesystem::create_directories(outside);
    const Bitmap32 red = Solid(32, 32, Opaque(clRed));
    WritePng((folder / "f0.png").string(), red);
    WritePng((folder / "sub" / "s.png").string(), red);
    WritePng((outside / "secret.png").string(), red);
    // Absolute, relative and folder links all lead out of the folder; near.png is a relative link
    // to f0.png in the same folder.
    std::filesystem::create_symlink(outside / "secret.png", folder / "link.png");
    std::filesystem::create_symlink("../outside/secret.png", folder / "relative.png");
    std::filesystem::create_symlink(outside, folder / "door");
    std::filesystem::create_symlink("f0.png", folder / "near.png");
    // A snapshot of the outside folder, compared at the end to show that no refused import changed
    // it.
    const auto watched = FolderContents(outside);

    // Only near.png may be read. Every other name, even sub/s.png inside a subfolder, must fail at
    // step 1 with the outside-the-folder message quoting the name as written.
    const struct
    {
        std::string name;
        bool read;
    } rows[] = {
        {"../outside/secret.png", false},
        {(outside / "secret.png").string(), false},
        {"link.png", false},
        {"relative.png", false},
        {"door/secret.png", false},
        {"sub/s.png", false},
        {"..", false},
        {"near.png", true}, // a link that stays in the folder
    };
    const std::string path = (folder / "a.qbd").string();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Step 0 always names the valid f0.png, so only step 1's name decides the outcome.
        WriteText(path, "[MainInfo]\nGenerator=Quillaby\nFrameCount=2\n[Frame0]\nPNGFile=f0.png\n"
                        "[Frame1]\nPNGFile=" +
                            row.name + "\n");
        if (row.read) {
            EXPECT_EQ(ImportDisassembly(path)->StepCount(), 2);
            continue;
        }
        const std::string expected = Format(texts::kDisassemblyPngOutside, 1u, row.name.c_str());
        EXPECT_THAT([&] { ImportDisassembly(path); },
                    testing::ThrowsMessage<Error>(testing::StrEq(expected)));
    }
    EXPECT_EQ(FolderContents(outside), watched);
}

// Texts a plain line cannot carry come back exactly, and the steps stay as they were: a line
// break in a title once wrote a PNGFile line of its own into the first section.
TEST(ExportDisassembly, EveryTitleAndAuthorReadsBackExactly)
{
    const struct
    {
        std::string title;
        std::string author;
    } rows[] = {
        {"a\nPNGFile=../secret.png", "me"},
        {"a\r\n[Frame0]\r\nPNGFile=../secret.png\r\n[MainInfo]\r\nFrameCount=1", "b\rc"},
        {"x\n[MainInfo]\nFrameCount=0", "\n"},
        {"  padded  ", "\ttab\t"},
        {"back\\slash \\n \"quotes\" \\x41", "\x01\x1f\x7f bell"},
        {"", "Built with Quillaby"}, // an empty author has always meant ours
        {"plain", "Built with Quillaby"},
        {"\"\"", "\\"},
    };
    TemporaryFolder folder;
    // The disassembly goes into sub, so a PNG name of ../secret.png would lead to this path, and
    // that file must never appear.
    const std::string outside = folder.File("secret.png");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title + " / " + row.author);
        std::vector<std::unique_ptr<TKExIcon>> frames;
        // Sixteen 8-bit steps of rate 5 with shifts 0 to 15.
        for (int s = 0; s < 16; ++s)
            frames.push_back(SampleFrame(pf8bit, 32, 5, s));
        const auto doc = test::Reopened(std::move(frames), 1, 2, row.title, row.author);
        // The reopened document must already hold the exact texts, so any difference below comes
        // from the disassembly.
        ASSERT_EQ(doc->Title, row.title);
        ASSERT_EQ(doc->Author, row.author);
        const std::string path = folder.File("sub/a.qbd");
        std::filesystem::create_directories(folder.File("sub"));
        ExportDisassembly(*doc, path, clFuchsia);
        const auto back = ImportDisassembly(path);
        EXPECT_EQ(back->Title, row.title);
        EXPECT_EQ(back->Author, row.author);
        ExpectSameSteps(*doc, *back);
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
}

// Files written before the quoted keys existed mean what they always meant.
TEST(ImportDisassembly, OlderTextsAndBrokenQuotedOnesReadAsThePlainKeySays)
{
    TemporaryFolder folder;
    // Each row gives extra MainInfo lines and the title and author they must produce.
    const struct
    {
        std::string lines;
        std::string title;
        std::string author;
    } rows[] = {
        {"Title=C:\\new\\x41 \"q\"\nAuthor=\\\\", "C:\\new\\x41 \"q\"", "\\\\"},
        {"Title=  spaced  \n", "spaced", "Built with Quillaby"},
        {"Title=t\nQuotedTitle=\"a\\nb\"\nQuotedAuthor=\"\"", "a\nb", ""},
        {"Title=t\nQuotedTitle=\"unfinished\\\"\n", "t", "Built with Quillaby"},
        {"Title=t\nQuotedTitle=\"bad \\q\"\n", "t", "Built with Quillaby"},
        {"Title=t\nQuotedTitle=\"short \\x4\"\n", "t", "Built with Quillaby"},
        {"Title=t\nQuotedTitle=unquoted\n", "t", "Built with Quillaby"},
    };
    // A plain Title is read literally, backslashes and quotes included, then trimmed. A
    // double-quoted QuotedTitle or QuotedAuthor with valid escapes overrides it: \n becomes a line
    // break and "" gives an empty author. A quoted value that is unfinished, has an unknown
    // escape, has a \x escape with too few digits or has no quotes is ignored, leaving the plain
    // Title and the default author.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines);
        const std::string path =
            WriteDisassembly(folder, "Generator=Quillaby\nFrameCount=1\n" + row.lines + "\n", 1);
        const auto doc = ImportDisassembly(path);
        EXPECT_EQ(doc->Title, row.title);
        EXPECT_EQ(doc->Author, row.author);
    }
}

// Every file of a folder with its bytes ("<folder>" for a folder), to see that nothing changed.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    // Only the folder's own entries are listed, not those of its subfolders. The keys are file
    // names, so the maps compare as wholes, in sorted order.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] =
            entry.is_directory() ? "<folder>" : TextOf(entry.path().string());
    return contents;
}

// A document of `steps` different 32-bit pictures of the size, each pixel random, so their
// PNGs do not compress: a 256 x 256 step takes about 256 KB.
std::unique_ptr<TKAniCur> NoiseDocument(int steps, int size, unsigned seed)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    std::mt19937 random(seed);
    for (int s = 0; s < steps; ++s)
        frames.push_back(test::MakeFrame(pf32bit, size, size, [&](int, int) {
            // The top byte of each value is always set. The values come from the seeded generator,
            // so the same seed gives the same document.
            return static_cast<Color32>(random() | 0xFF000000u);
        }));
    return test::Reopened(std::move(frames));
}

// A previous disassembly and a new, longer document that is to replace it.
class DisassemblyAsOneUnit : public testing::Test
{
protected:
    // Writes the previous disassembly with a white background and records its folder as the
    // baseline.
    void WritePrevious(const std::string& path)
    {
        ExportDisassembly(*m_previous, path, clWhite);
        Snapshot(path);
    }
    // Kept apart from WritePrevious so a test can change the folder first and make that change
    // part of the baseline.
    void Snapshot(const std::string& path)
    {
        m_before = FolderContents(std::filesystem::path(path).parent_path());
    }
    // The previous disassembly is there byte for byte, reads as before, and nothing was added
    // but the temporaries a killed process may leave, which do not look like part of it.
    void ExpectPreviousIntact(const std::string& path, bool temporariesAllowed = false)
    {
        auto after = FolderContents(std::filesystem::path(path).parent_path());
        // rfind at position 0 tests whether a name starts with .qb, the prefix these tests expect
        // the export's temporaries to carry.
        if (temporariesAllowed)
            std::erase_if(after, [](const auto& file) { return file.first.rfind(".qb", 0) == 0; });
        EXPECT_EQ(after, m_before);
        const auto back = ImportDisassembly(path);
        // The previous text must still name PNGs that give back its three steps.
        ExpectSameSteps(*m_previous, *back);
    }

    // Three 4-bit steps with rates 5, 6 and 7 and shifts 0 to 2, hotspot 1, 2, title Before and
    // author Me.
    std::unique_ptr<TKAniCur> m_previous = test::Reopened(
        [] {
            std::vector<std::unique_ptr<TKExIcon>> frames;
            for (int s = 0; s < 3; ++s)
                frames.push_back(SampleFrame(pf4bit, 32, 5 + s, s));
            return frames;
        }(),
        1, 2, "Before", "Me");
    std::map<std::string, std::string> m_before;
};

TEST_F(DisassemblyAsOneUnit, AFailureHalfwayLeavesThePreviousDisassemblyAsItWas)
{
    // Six 24-bit steps, twice as many as the previous, so the export writes PNG names the previous
    // one never had.
    const auto next = DocumentOf(SampleFrame(pf24bit, 32, 7, 3), SampleFrame(pf24bit, 32, 8, 4),
                                 SampleFrame(pf24bit, 32, 9, 5), SampleFrame(pf24bit, 32, 4, 6),
                                 SampleFrame(pf24bit, 32, 3, 0), SampleFrame(pf24bit, 32, 2, 1));
    // Each row makes the export fail in a different way: a throw from the progress report at step
    // 5, a read-only a1.png, or a folder at a4.png.
    const struct
    {
        const char* what;
        std::function<void(const TemporaryFolder&)> arrange;
        int failAtStep; // through the progress report; -1 for none
    } rows[] = {
        {"the work is abandoned after four PNGs", [](const TemporaryFolder&) {}, 5},
        {"a PNG of the previous set cannot be replaced",
         [](const TemporaryFolder& f) {
             // Mode 0444 makes the file read-only for everyone.
             std::filesystem::permissions(f.File("a1.png"), std::filesystem::perms(0444));
         },
         -1},
        {"a folder stands where a new PNG goes",
         [](const TemporaryFolder& f) { std::filesystem::create_directory(f.File("a4.png")); }, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryFolder folder;
        const std::string path = folder.File("a.qbd");
        WritePrevious(path);
        row.arrange(folder);
        // Snapshot after arranging, so the read-only file or the new folder is part of what must
        // be left.
        Snapshot(path);
        // The progress function throws when it is told the row's step; -1 never matches.
        const ProgressFn progress = [&](int step, int) {
            if (step == row.failAtStep)
                throw Error("stopped");
        };
        // Every row must end in an Error, and the folder must then equal the snapshot byte for
        // byte, with the previous steps still loading.
        EXPECT_THROW(ExportDisassembly(*next, path, clWhite, progress), Error);
        ExpectPreviousIntact(path);
    }
}

TEST_F(DisassemblyAsOneUnit, AShorterExportRemovesOnlyThePngsThePreviousOneWrote)
{
    TemporaryFolder folder;
    const std::string path = folder.File("a.qbd");
    WritePrevious(path);
    // a7.png is not among a0 to a2, the names the previous text listed.
    test::WriteText(folder.File("a7.png"), "the user's own"); // not named by the previous text
    const auto next = DocumentOf(SampleFrame(pf8bit));
    // One step replaces three: a0.png is rewritten, and a1.png and a2.png are removed.
    ExportDisassembly(*next, path, clWhite);
    EXPECT_TRUE(std::filesystem::exists(folder.File("a0.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("a1.png")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("a2.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("a7.png")));
    ExpectSameSteps(*next, *ImportDisassembly(path));
}

#if defined(__linux__)
TEST_F(DisassemblyAsOneUnit, AFullDiskLeavesThePreviousDisassemblyAsItWas)
{
    TemporaryFolder folder;
    const std::filesystem::path disk = folder.Path() / "disk";
    std::filesystem::create_directory(disk);
    // A 1 MB tmpfs needs mount privileges; without them the test is skipped rather than failed.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs privileges)";
    // The destructor unmounts on every way out of the test body, including a failed assertion,
    // because it runs when the scope ends.
    struct Unmount
    {
        std::filesystem::path at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{disk};

    const std::string path = (disk / "a.qbd").string();
    WritePrevious(path);
    const auto tooBig = NoiseDocument(6, 256, 1); // about 1.5 MB of PNGs
    // The export must fail with a FileError carrying the system's out-of-space message.
    EXPECT_THAT([&] { ExportDisassembly(*tooBig, path, clWhite); },
                testing::ThrowsMessage<FileError>(HasSubstr("No space left on device")));
    ExpectPreviousIntact(path);
}

TEST_F(DisassemblyAsOneUnit, AKilledExportLeavesThePreviousDisassemblyLoadingAsBefore)
{
    TemporaryFolder folder;
    const std::string path = folder.File("a.qbd");
    WritePrevious(path);
    const auto next = NoiseDocument(6, 32, 2);
    // The export runs in a forked child so that the signal ends only the child.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Killed while the fifth PNG is being made, as a user's kill or a crash would.
        ExportDisassembly(*next, path, clWhite, [](int step, int) {
            if (step == 5)
                ::raise(SIGKILL);
        });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died by SIGKILL; an ordinary exit would mean the progress report never
    // reached step 5.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Temporaries starting with .qb may remain; everything else must match the baseline.
    ExpectPreviousIntact(path, true);
}

// A stop the process hears leaves nothing at all; one it cannot hear leaves temporaries that
// the next export of that name clears, while other files that look alike stay.
TEST_F(DisassemblyAsOneUnit, AStoppedExportLeavesNothingOnceTheNextOneRan)
{
    const auto next = NoiseDocument(6, 32, 3);
    // SIGTERM and SIGINT can be handled, so they must leave no files; SIGKILL cannot be, so it
    // leaves temporaries behind.
    const struct
    {
        const char* what;
        int signal;
        bool leftovers;
    } rows[] = {
        {"terminated", SIGTERM, false}, {"interrupted", SIGINT, false}, {"killed", SIGKILL, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TemporaryFolder folder;
        const std::string path = folder.File("a.qbd");
        WritePrevious(path);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Installed in the child, so that the signals it can hear remove the temporaries
            // before the process dies.
            RemoveTemporaryFilesOnSignals();
            ExportDisassembly(*next, path, clWhite, [&](int step, int) {
                if (step == 5)
                    ::raise(row.signal);
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal);
        const auto after = FolderContents(folder.Path());
        // The folder grows only when temporaries were left, which happens only with SIGKILL.
        EXPECT_EQ(after.size() > m_before.size(), row.leftovers);
        ExpectPreviousIntact(path, row.leftovers);

        // Another target's and an ordinary save's temporaries, which are none of ours.
        WriteText(folder.File(".qbabcdef~1~b.qbd"), "b's");
        WriteText(folder.File(".qbabcdef"), "a save's");
        // A complete export to the same name, which must clear the leftovers of the killed run.
        ExportDisassembly(*next, path, clWhite);
        ExpectSameSteps(*next, *ImportDisassembly(path));
        const auto last = FolderContents(folder.Path());
        // Exactly two .qb names remain, the planted ones, and their contents are unchanged.
        EXPECT_EQ(std::count_if(last.begin(), last.end(),
                                [](const auto& file) { return file.first.rfind(".qb", 0) == 0; }),
                  2);
        EXPECT_EQ(last.at(".qbabcdef~1~b.qbd"), "b's");
        EXPECT_EQ(last.at(".qbabcdef"), "a save's");
    }
}
#endif

// A disassembly of many steps is packed in one pass; the result must be the one the merging
// walk defines: from the last frame down, a frame equal to an earlier one takes that one's
// number and every later step showing a higher number moves one down.
TEST(Pack, MergesAsTheWalkFromTheLastFrameDefines)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        // Each round has 1 to 30 frames, each showing one of five pictures, so repeats are
        // frequent.
        std::vector<int> pictures(1 + random() % 30);
        for (int& picture : pictures)
            picture = static_cast<int>(random() % 5);
        std::vector<std::uint32_t> sequence(pictures.size());
        // sequence starts as the identity: step n shows frame n.
        std::iota(sequence.begin(), sequence.end(), 0u);
        int frames = static_cast<int>(pictures.size());
        // Walks from the last frame down to frame 1; j is the first frame with the same picture.
        // For pictures A, A, B: at i=2, B first appears at 2, so it is skipped. At i=1, j is 0, so
        // step 1 shows frame 0 and step 2's frame 2 moves down to 1, giving 0, 0, 1 and two
        // frames.
        for (int i = frames - 1; i >= 1; --i) {
            const int j = static_cast<int>(
                std::find(pictures.begin(), pictures.end(), pictures[static_cast<std::size_t>(i)]) -
                pictures.begin());
            if (j == i)
                continue;
            sequence[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(j);
            // Steps after i that show a frame above i move down by one, since frame i is dropped.
            for (std::size_t k = static_cast<std::size_t>(i) + 1; k < sequence.size(); ++k)
                if (sequence[k] > static_cast<std::uint32_t>(i))
                    --sequence[k];
            --frames;
        }
        TKAniCur document;
        for (const int picture : pictures)
            document.AddFrame(SampleFrame(pf8bit, 16, 5, picture));
        // Each frame was added as one step, so Pack must give the frame count and step indices
        // that the walk above predicts.
        document.Pack(0, 0);
        ASSERT_EQ(document.FrameCount(), frames);
        for (std::size_t step = 0; step < pictures.size(); ++step)
            ASSERT_EQ(document.StepFrameIndex(static_cast<std::int64_t>(step)), sequence[step])
                << "round " << round << ", step " << step;
    }
}

// Every real cursor that loads, animated or a single cursor or icon file, comes back from the
// disassembly of each of its sizes step for step and pixel for pixel, white pixels included: a
// paletted image keeps the very colours it shows, its format and its mask.
TEST(DisassemblyCorpus, RoundTripsEverySizeOfEveryCursorThatLoads)
{
    namespace fs = std::filesystem;
    const fs::path corpus(QUILLABY_CORPUS_DIR);
    std::error_code error;
    // Without an ani folder under the corpus directory the test is skipped; the error_code form
    // keeps the check from throwing.
    if (!fs::is_directory(corpus / "ani", error))
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    std::vector<fs::path> files;
    for (const char* folder : {"ani", "cur", "ico"})
        for (const auto& entry : fs::directory_iterator(corpus / folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    // Sorting fixes the order, since directory iteration order is unspecified.
    std::sort(files.begin(), files.end());

    TemporaryFolder folder;
    int roundTripped = 0, palettedImages = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::unique_ptr<TKAniCur> original;
        try {
            // Icon files are converted and animated cursors are loaded from memory; any other kind
            // of file is skipped.
            const FileKind kind = SniffFile(file.string());
            if (kind == FileKind::IconFile) {
                original = ConvertIconFile(file.string());
            } else if (kind == FileKind::AnimatedCursor) {
                original = std::make_unique<TKAniCur>();
                MemoryStream in(ReadWholeFile(file.string()));
                original->LoadFromStream(in);
            } else {
                continue;
            }
        }
        catch (const Error&) {
            continue; // damaged files are the readers' tests' business
        }
        // Every size the document lists is exported on its own and read back. A thrown Error
        // becomes a test failure, and the next size is still tried.
        for (const ImageSize size : original->Sizes()) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            try {
                ExportDisassembly(*original, folder.File("c.qbd"), clWhite, nullptr, size);
                const auto back = ImportDisassembly(folder.File("c.qbd"));
                ASSERT_EQ(back->StepCount(), original->StepCount());
                for (int s = 0; s < original->StepCount(); ++s) {
                    SCOPED_TRACE("step " + std::to_string(s));
                    const TKExIcon& frame = original->StepFrame(s);
                    // Each original step is compared at its image nearest the exported size.
                    const auto image = ImageOf(frame, frame.NearestImage(size));
                    EXPECT_EQ(back->StepRate(s), original->StepRate(s));
                    ExpectSamePicture(*image, back->StepFrame(s));
                    // Counts the paletted images checked, so the test fails if the corpus held
                    // none.
                    palettedImages += IsPaletted(image->GetPixelFormat());
                }
                ++roundTripped;
            }
            catch (const Error& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
    // Both counts are recorded in the test report, and each must be above zero.
    RecordProperty("round_tripped", roundTripped);
    EXPECT_GT(roundTripped, 0);
    RecordProperty("paletted_images", palettedImages);
    EXPECT_GT(palettedImages, 0);
}

} // namespace
} // namespace quillaby
