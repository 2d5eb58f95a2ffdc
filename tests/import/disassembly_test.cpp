#include "import/disassembly.h"

#include "platform/errors.h"
#include "platform/png_codec.h"
#include "test_documents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillaby {
namespace {

using test::DocumentOf;
using test::Opaque;
using test::SampleFrame;
using test::Slurp;
using test::TempFolder;
using test::WriteText;
using testing::HasSubstr;
using testing::StartsWith;

std::string TextOf(const std::string& path)
{
    const auto bytes = Slurp(path);
    return std::string(bytes.begin(), bytes.end());
}

void WritePng(const std::string& path, const Bitmap32& picture)
{
    const auto bytes = EncodePngRgba(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bitmap32 Solid(int width, int height, Color32 color)
{
    return Bitmap32(width, height, color);
}

// A disassembly of `frames` steps, each a solid red PNG, with extra MainInfo and per-frame lines.
std::string WriteDisassembly(const TempFolder& folder, const std::string& mainInfo, int frames,
                             const std::vector<std::string>& frameLines = {})
{
    std::string text = "\r\n[MainInfo]\r\n" + mainInfo;
    for (int n = 0; n < frames; ++n) {
        const std::string png = "f" + std::to_string(n) + ".png";
        WritePng(folder.File(png), Solid(32, 32, Opaque(clRed)));
        text += "[Frame" + std::to_string(n) + "]\r\nPNGFile=" + png + "\r\n";
        if (n < static_cast<int>(frameLines.size()))
            text += frameLines[static_cast<std::size_t>(n)] + "\r\n";
    }
    const std::string path = folder.File("anim.qbd");
    WriteText(path, text);
    return path;
}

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

TEST(DisassemblyPngPath, ReplacesTheExtensionWithTheStepNumber)
{
    EXPECT_EQ(DisassemblyPngPath("/cur/walk.qbd", 0), "/cur/walk0.png");
    EXPECT_EQ(DisassemblyPngPath("/cur/walk.qbd", 10), "/cur/walk10.png");
    EXPECT_EQ(DisassemblyPngPath("/cur/walk", 1), "/cur/walk1.png");
}

TEST(ExportDisassembly, WritesTheTextFileAndOnePngPerStep)
{
    TempFolder folder;
    const auto doc = DocumentOf(SampleFrame(pf4bit, 32, 6), SampleFrame(pf4bit, 32, 9, 1));
    ExportDisassembly(*doc, folder.File("a.qbd"), clFuchsia);
    const std::string text = TextOf(folder.File("a.qbd"));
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
    EXPECT_EQ(picture.colorType, kPngRgb);
    EXPECT_TRUE(picture.hasTransparency);
    EXPECT_EQ(AlphaOf32(picture.pixels.Pixel(0, 0)), 0);
    EXPECT_EQ(picture.pixels.Pixel(1, 1), Opaque(clYellow));
}

TEST(ExportDisassembly, NamesAColourWithoutANameInHexadecimal)
{
    TempFolder folder;
    const auto doc = DocumentOf(SampleFrame(pf24bit));
    ExportDisassembly(*doc, folder.File("a.qbd"), MakeColor(0x12, 0x34, 0x56));
    EXPECT_THAT(TextOf(folder.File("a.qbd")), HasSubstr("\r\nTransparentColor=$00563412\r\n"));
}

class DisassemblyRoundTrip : public testing::TestWithParam<PixelFormat>
{
};

TEST_P(DisassemblyRoundTrip, GivesTheSameStepsAndMergesIdenticalOnes)
{
    TempFolder folder;
    const PixelFormat format = GetParam();
    // Three pictures shown in five steps.
    std::vector<std::unique_ptr<TKExIcon>> frames;
    const int shifts[] = {0, 1, 0, 2, 1};
    const std::uint32_t rates[] = {4, 5, 6, 7, 8};
    for (int i = 0; i < 5; ++i)
        frames.push_back(SampleFrame(format, 16, rates[i], shifts[i]));
    const auto doc = test::Reopened(std::move(frames), 5, 6, "Walk", "Me");
    ASSERT_EQ(doc->FrameCount(), 3);

    ExportDisassembly(*doc, folder.File("walk.qbd"), clFuchsia);
    EXPECT_THAT(TextOf(folder.File("walk.qbd")), HasSubstr("FrameCount=5\r\n"));
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(std::filesystem::exists(folder.File("walk" + std::to_string(s) + ".png")));

    const auto back = ImportDisassembly(folder.File("walk.qbd"));
    EXPECT_EQ(back->FrameCount(), 3);
    EXPECT_EQ(back->Title, "Walk");
    EXPECT_EQ(back->Author, "Me");
    EXPECT_EQ(back->HotspotX(), 5);
    EXPECT_EQ(back->HotspotY(), 6);
    ExpectSameSteps(*doc, *back);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DisassemblyRoundTrip,
                         testing::Values(pf1bit, pf4bit, pf8bit, pf24bit, pf32bit));

TEST(ImportDisassembly, KeepsPartialAlphaOfA32BitFrame)
{
    TempFolder folder;
    const auto doc = DocumentOf(test::MakeFrame(
        pf32bit, 4, 2, [](int x, int y) { return MakeColor32(x * 60 + y, 10 * x, 20 * y, 200); }));
    ExportDisassembly(*doc, folder.File("a.qbd"), clWhite);
    const auto back = ImportDisassembly(folder.File("a.qbd"));
    EXPECT_EQ(test::Argb(back->StepFrame(0)).Pixel(3, 1), MakeColor32(181, 30, 20, 200));
    EXPECT_EQ(test::Argb(back->StepFrame(0)).Pixel(0, 0), MakeColor32(0, 0, 0, 200));
}

TEST(ImportDisassembly, VisiblePixelsOfTheBackgroundColourBecomeTransparent)
{
    TempFolder folder;
    const auto doc = DocumentOf(SampleFrame(pf4bit)); // white is one of its colours
    ExportDisassembly(*doc, folder.File("a.qbd"), clWhite);
    const auto back = ImportDisassembly(folder.File("a.qbd"));
    const Bitmap32 before = test::Argb(doc->StepFrame(0));
    const Bitmap32 after = test::Argb(back->StepFrame(0));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool white = before.Pixel(x, y) == Opaque(clWhite);
            const bool wasClear = AlphaOf32(before.Pixel(x, y)) == 0;
            EXPECT_EQ(AlphaOf32(after.Pixel(x, y)) == 0, white || wasClear) << x << "," << y;
        }
}

TEST(ImportDisassembly, ReadsDefaultsAndEveryIntegerForm)
{
    TempFolder folder;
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
    TempFolder folder;
    const std::string path = folder.File("a.qbd");
    WritePng(folder.File("a0.png"), Solid(32, 32, Opaque(clRed)));
    const std::string frame = "[Frame0]\nPNGFile=a0.png\n";

    WriteText(path, "[mainINFO]\nGenerator=Quillaby\nFrameCount=1\n" + frame);
    EXPECT_EQ(ImportDisassembly(path)->StepCount(), 1);

    for (const char* generator : {"Generator=quillaby\n", "generator=Quillaby\n", ""}) {
        SCOPED_TRACE(generator);
        WriteText(path, std::string("[MainInfo]\n") + generator + "FrameCount=1\n" + frame);
        EXPECT_THAT([&] { ImportDisassembly(path); },
                    testing::ThrowsMessage<Error>(testing::StrEq(texts::kNotDisassembly)));
    }
}

TEST(ImportDisassembly, BuildsFramesOfTheStatedSizeFromAPngOfAnother)
{
    TempFolder folder;
    const std::string path = folder.File("a.qbd");
    WritePng(folder.File("big.png"), Solid(50, 20, Opaque(clBlue)));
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
    TempFolder folder;
    const std::string path = WriteDisassembly(folder, "Generator=Quillaby\nFrameCount=4\n", 4);
    std::filesystem::remove(folder.File("f2.png"));
    const std::string expected = "The source PNG file \"" + folder.File("f2.png") +
                                 "\" from the frame number 2 was not found; import aborted.";
    EXPECT_THAT([&] { ImportDisassembly(path); },
                testing::ThrowsMessage<Error>(testing::StrEq(expected)));
}

TEST(ImportDisassembly, RejectsBadInputWithItsError)
{
    TempFolder folder;
    WritePng(folder.File("good.png"), Solid(32, 32, Opaque(clRed)));
    WriteText(folder.File("garbage.png"), "\x89PNG\r\n\x1a\nthis is not a png at all");
    const auto good = Slurp(folder.File("good.png"));
    WriteText(folder.File("cut.png"), std::string(good.begin(), good.begin() + 40));
    std::filesystem::create_directory(folder.File("folder.png"));

    const std::string frame0 = "[Frame0]\nPNGFile=good.png\n";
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
    const std::string path = folder.File("bad.qbd");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WriteText(path, "[MainInfo]\nGenerator=Quillaby\n" + row.text);
        EXPECT_THAT([&] { ImportDisassembly(path); },
                    testing::ThrowsMessage<Error>(StartsWith(row.message)));
    }
    EXPECT_THAT([&] { ImportDisassembly(folder.File("none.qbd")); },
                testing::ThrowsMessage<FileError>(HasSubstr("none.qbd")));
}

} // namespace
} // namespace quillaby
