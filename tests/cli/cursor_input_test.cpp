// Cursor (.cur) and icon (.ico) files as inputs: real ones of the corpus and our own frame
// exports, read by info, convert and thumbnail.
#include "cli_runner.h"

#include "document/ani_cursor.h"
#include "platform/byte_order.h"
#include "platform/png_codec.h"
#include "platform/stream.h"
#include "support/documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace quillaby::test {
namespace {

namespace fs = std::filesystem;

// One image as the file's directory lists it, read here without the program's decoder.
struct ListedImage
{
    ImageSize size;
    Hotspot hotspot;
    std::vector<std::uint8_t> bytes;
    bool png = false;
};

std::vector<ListedImage> ListedImages(const std::vector<std::uint8_t>& file)
{
    const bool icon = GetU16(file.data() + 2) == 1;
    std::vector<ListedImage> images;
    for (int i = 0; i < GetU16(file.data() + 4); ++i) {
        const std::uint8_t* entry = file.data() + 6 + 16 * i;
        const std::uint32_t size = GetU32(entry + 8), offset = GetU32(entry + 12);
        ListedImage image;
        image.bytes.assign(file.begin() + offset, file.begin() + offset + size);
        const std::uint8_t* b = image.bytes.data();
        image.png = HasPngSignature(b, size);
        image.size = image.png ? ImageSize{static_cast<int>(GetU32BE(b + 16)),
                                           static_cast<int>(GetU32BE(b + 20))}
                               : ImageSize{static_cast<std::int32_t>(GetU32(b + 4)),
                                           static_cast<std::int32_t>(GetU32(b + 8)) / 2};
        image.hotspot = icon ? Hotspot{static_cast<std::uint16_t>(image.size.width / 2),
                                       static_cast<std::uint16_t>(image.size.height / 2)}
                             : Hotspot{GetU16(entry + 4), GetU16(entry + 6)};
        images.push_back(std::move(image));
    }
    return images;
}

std::string SizeName(ImageSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// A bitmap image is written back as read but for its image size field, which we write as 0.
std::vector<std::uint8_t> WithoutImageSizeField(std::vector<std::uint8_t> bytes)
{
    std::fill(bytes.begin() + 20, bytes.begin() + 24, 0);
    return bytes;
}

// Every pixel the PNG shows, with its alpha, is in the image.
void ExpectPngPicture(const std::vector<std::uint8_t>& png, const TKExIconImage& image)
{
    const Bitmap32 expected = DecodePng(png.data(), png.size()).pixels;
    Bitmap32 shown;
    TKExIconCursor::ToBitmap32(image, shown);
    ASSERT_EQ(shown.Width(), expected.Width());
    int differ = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) {
            const Color32 a = expected.Pixel(x, y), b = shown.Pixel(x, y);
            differ += AlphaOf32(a) != AlphaOf32(b) || (AlphaOf32(a) > 0 && a != b);
        }
    EXPECT_EQ(differ, 0);
}

// A cursor of three sizes with a hotspot each, and a paletted one of two, exported as frame
// files by export-frame.
std::vector<std::string> WriteOwnExports(const TemporaryFolder& dir)
{
    TKAniCur doc;
    doc.AddFrame(SizedFrame(1, {64, 48, 32}, pf32bit, {{10, 20}, {7, 15}, {5, 10}}));
    doc.AddFrame(SizedFrame(2, {32, 48}, pf8bit, {{3, 4}, {5, 6}}));
    doc.Pack(std::nullopt);
    const std::string ani = (dir / "sizes.ani").string();
    doc.SaveToFile(ani);
    std::vector<std::string> files;
    for (const char* name : {"own-three.cur", "own-three.ico", "own-paletted.cur"}) {
        const std::string out = (dir / name).string();
        const CliResult r =
            RunCli({"export-frame", ani,
                    std::string(name).find("paletted") != std::string::npos ? "1" : "0", out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        files.push_back(out);
    }
    return files;
}

// Every corpus cursor and icon file opens with every image it lists, or is refused in one line
// naming it; the ones refused are the damaged ones, and only those.
TEST(CliCursorInput, CursorAndIconFilesOpenWithEveryImageOrAreRefusedNamingTheFile)
{
    TemporaryFolder dir;
    std::vector<std::string> files = WriteOwnExports(dir);
    // Cut short, overlong in their counts or sizes, compressed, empty, or a PNG named .ico.
    const std::set<std::string> damaged = {"gdkpixbuf-fail-bug778204.ico",
                                           "pillow-mask_1.cur",
                                           "pillow-mask_L.cur",
                                           "pillow-no_cursors.cur",
                                           "gdkpixbuf-fail-bug779012.ico",
                                           "gdkpixbuf-fail-invalid.1.ico",
                                           "gdkpixbuf-mod-bad-header.ico",
                                           "gdkpixbuf-mod-bug776040.ico",
                                           "gdkpixbuf-mod-crash.ico",
                                           "gdkpixbuf-mod-invalid.2.ico",
                                           "pillow-decompression_bomb.ico",
                                           "yaku-link.ico"};
    const bool corpus = fs::is_directory(CorpusFile("cur"));
    if (corpus)
        for (const char* folder : {"cur", "ico"})
            for (const auto& entry : fs::directory_iterator(CorpusFile(folder)))
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());

    int opened = 0, refused = 0;
    for (const std::string& file : files) {
        const std::string name = fs::path(file).filename().string();
        SCOPED_TRACE(name);
        const CliResult info = RunCli({"info", file});
        if (damaged.count(name)) {
            EXPECT_EQ(info.exitCode, 1);
            EXPECT_EQ(info.err.rfind(file + ": \"" + name + "\" cannot be opened: ", 0), 0u)
                << info.err;
            EXPECT_EQ(std::count(info.err.begin(), info.err.end(), '\n'), 1) << info.err;
            ++refused;
            continue;
        }
        ASSERT_EQ(info.exitCode, 0) << info.err;
        const std::vector<ListedImage> listed = ListedImages(ReadWholeFile(file));
        const nlohmann::json json = JsonOf(info);
        EXPECT_EQ(json["steps"], 1);
        std::vector<std::string> sizes;
        for (const ListedImage& image : listed)
            sizes.push_back(SizeName(image.size));
        EXPECT_EQ(json["frame_sizes"], nlohmann::json::array({sizes}));
        EXPECT_EQ(json["hotspot"],
                  nlohmann::json::array({listed[0].hotspot.x, listed[0].hotspot.y}));
        EXPECT_TRUE(json["warnings"].empty()) << json["warnings"];

        const std::string ani = (dir / "out.ani").string();
        const CliResult converted = RunCli({"convert", file, ani});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        TKAniCur back;
        back.LoadFromFile(ani);
        ASSERT_EQ(back.StepCount(), 1);
        const TKExIcon& frame = back.StepFrame(0);
        ASSERT_EQ(frame.ImageCount(), static_cast<int>(listed.size()));
        for (int i = 0; i < frame.ImageCount(); ++i) {
            SCOPED_TRACE("image " + std::to_string(i));
            const ListedImage& want = listed[static_cast<std::size_t>(i)];
            const TKExIconImage& got = *frame.Images()[static_cast<std::size_t>(i)];
            EXPECT_EQ(frame.SizeOf(i), want.size);
            EXPECT_EQ(frame.ImageHotspot(i), want.hotspot);
            if (!want.png)
                EXPECT_EQ(std::vector<std::uint8_t>(got.Data.begin(), got.Data.end()),
                          WithoutImageSizeField(want.bytes));
            else if (frame.ImageCount() > 1)
                EXPECT_EQ(std::vector<std::uint8_t>(got.Png.begin(), got.Png.end()), want.bytes);
            else // a frame of one image keeps it as a bitmap, as .ani frames always have
                ExpectPngPicture(want.bytes, got);
        }

        const std::string png = (dir / "thumb.png").string();
        const CliResult thumb = RunCli({"thumbnail", "-s", "24", file, png});
        ASSERT_EQ(thumb.exitCode, 0) << thumb.err;
        const std::vector<std::uint8_t> thumbBytes = ReadWholeFile(png);
        EXPECT_EQ(DecodePng(thumbBytes.data(), thumbBytes.size()).pixels.Width(), 24);
        ++opened;
    }
    if (corpus) {
        EXPECT_EQ(refused, static_cast<int>(damaged.size()));
        EXPECT_GE(opened, 30);
    }
}

// Our own frame export keeps each size's hotspot and reads back through standard input too.
TEST(CliCursorInput, AnExportedFrameReadsBackWithItsHotspotsAlsoFromStandardInput)
{
    TemporaryFolder dir;
    const std::string cur = WriteOwnExports(dir)[0];
    const std::vector<ListedImage> listed = ListedImages(ReadWholeFile(cur));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].hotspot, (Hotspot{7, 15}));
    EXPECT_EQ(listed[2].hotspot, (Hotspot{5, 10}));
    const CliResult piped = RunCli({"info", "-"}, {.input = cur});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(JsonOf(piped)["sizes"], nlohmann::json::array({"64x64", "48x48", "32x32"}));
}

// An image that cannot be read costs only itself, and the user is told.
TEST(CliCursorInput, AnUnreadableImageIsLeftOutWithAWarning)
{
    TemporaryFolder dir;
    const std::string cur = WriteOwnExports(dir)[0];
    std::vector<std::uint8_t> bytes = ReadWholeFile(cur);
    const std::uint32_t third = GetU32(bytes.data() + 6 + 32 + 12);
    PutU32(bytes.data() + third, 99); // no bitmap header has this size
    const std::string broken = (dir / "broken.cur").string();
    WriteText(broken, std::string(bytes.begin(), bytes.end()));

    const CliResult info = RunCli({"info", broken});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const nlohmann::json json = JsonOf(info);
    EXPECT_EQ(json["sizes"], nlohmann::json::array({"64x64", "48x48"}));
    EXPECT_EQ(json["warnings"],
              nlohmann::json::array({"frame 0 lost 1 image that could not be read"}));
    EXPECT_NE(info.err.find(broken + ": warning: frame 0 lost 1 image"), std::string::npos)
        << info.err;
}

} // namespace
} // namespace quillaby::test
