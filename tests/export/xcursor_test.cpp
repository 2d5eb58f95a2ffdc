/*
 * Tests the X cursor path in both directions. BuildXcursor turns a document of translucent test
 * frames into an XcursorFile, WriteXcursor encodes it into bytes, ReadXcursor decodes them, and
 * XcursorToDocument turns a file back into a document. Reader tests take a valid encoding,
 * overwrite single 32-bit fields with PutU32, and expect an XcursorReadError whose message names
 * the field. Thumbnail tests check where RenderThumbnail places the first step and which image it
 * picks. When libXcursor or xcursorgen is installed, the system library reads our bytes and the
 * system tool writes bytes we read.
 */
#include "export/thumbnail.h"
#include "export/xcursor_writer.h"
#include "external_tools.h"
#include "imaging/frame_access.h"
#include "import/xcursor_file.h"
#include "platform/png_codec.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#if defined(QUILLABY_HAVE_LIBXCURSOR)
#include <X11/Xcursor/Xcursor.h>
#endif

namespace quillaby {
namespace {

using test::MakeFrame;
using test::SampleFrame;

// Partial alpha everywhere, so premultiplying is visible in every pixel.
Color32 Translucent(int x, int y, int shift)
{
    // Each component mixes x, y and shift differently, so neighbouring pixels and the shifted
    // frames all differ. For example (1, 2, 0) gives the four arguments 59, 7, 10 and 9.
    return MakeColor32((x * 37 + y * 11 + shift) % 256, (x * 7 + shift) % 256, y * 5 % 256,
                       (x + y + shift) * 3 % 256);
}

// A square 32-bit frame; rate goes to MakeFrame as the step length and shift offsets every
// component of the pattern.
std::unique_ptr<TKExIcon> TranslucentFrame(int size, std::uint32_t rate, int shift)
{
    return MakeFrame(
        pf32bit, size, size, [shift](int x, int y) { return Translucent(x, y, shift); }, rate);
}

// Three 32-bit steps, the first frame shown again at the end, lengths that do not divide into
// whole milliseconds.
std::unique_ptr<TKAniCur> Animation(int size = 32)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    frames.push_back(TranslucentFrame(size, 7, 0));
    frames.push_back(TranslucentFrame(size, 1, 50));
    frames.push_back(TranslucentFrame(size, 4, 90));
    frames.push_back(TranslucentFrame(size, 5, 0));
    // Hotspot (5, 9), a title and an author that the writer later stores as file comments. The
    // rates 7, 1, 4 and 5 jiffies give the loop a length of 17.
    return test::Reopened(std::move(frames), 5, 9, "Spinner", "A. Author");
}

// A one-step document; the hotspot defaults to the top-left pixel.
std::unique_ptr<TKAniCur> OneFrame(std::unique_ptr<TKExIcon> frame, std::uint16_t hotspotX = 0,
                                   std::uint16_t hotspotY = 0)
{
    std::vector<std::unique_ptr<TKExIcon>> frames;
    frames.push_back(std::move(frame));
    return test::Reopened(std::move(frames), hotspotX, hotspotY);
}

// Premultiplies the visible ARGB, the form an X cursor file stores, so a frame compares directly
// with decoded pixels.
std::vector<std::uint32_t> Premultiplied(const TKExIconCursor& frame)
{
    const Bitmap32 argb = VisibleArgb(frame);
    std::vector<std::uint32_t> pixels(argb.Pixels().size());
    std::transform(argb.Pixels().begin(), argb.Pixels().end(), pixels.begin(), Premultiply);
    return pixels;
}

// Writes to memory and returns the bytes, so tests can patch or truncate them before Decoded reads
// them back.
std::vector<std::uint8_t> Encoded(const XcursorFile& file)
{
    MemoryStream out;
    WriteXcursor(file, out);
    return out.TakeBytes();
}

XcursorFile Decoded(const std::vector<std::uint8_t>& bytes)
{
    MemoryStream in;
    in.WriteBuffer(bytes.data(), bytes.size());
    // WriteBuffer leaves the position at the end; the reader must start from the first byte.
    in.SetPosition(0);
    return ReadXcursor(in);
}

// Least significant byte first, the byte order the reader expects, e.g. 0x01020304 is stored as 04
// 03 02 01.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(XcursorDelays, KeepTheLoopLengthAndNeverReachZero)
{
    struct Case
    {
        std::vector<std::uint32_t> jiffies;
        std::vector<std::uint32_t> delays;
    };
    // Delays are rounded on running totals, not step by step. For example, 10, 20 and 30 jiffies
    // are 166.7, 333.3 and 500 ms, rounded to 167, 333 and 500, which gives steps of 167, 166 and
    // 167. Three 0-jiffy steps add to 50 ms, each zero step gets 1 ms and the last gets 48.
    const Case cases[] = {
        {{10, 10, 10}, {167, 166, 167}},
        {{1, 1, 1}, {17, 16, 17}},
        {{0, 0, 3}, {1, 1, 48}}, // a 0-jiffy step still shows; the last gives the time back
        {{6}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.jiffies));
        EXPECT_EQ(JiffiesToDelays(c.jiffies), c.delays);
    }
    // Every length of one to three steps up to a second comes back exactly.
    for (std::uint32_t a = 1; a <= 60; ++a)
        for (std::uint32_t b = 1; b <= 60; b += 7) {
            // The third step is the sum of the first two, so the totals checked reach 234 jiffies;
            // b advances by 7 to keep the loop short.
            const std::vector<std::uint32_t> jiffies = {a, b, a + b};
            ASSERT_EQ(DelaysToJiffies(JiffiesToDelays(jiffies)), jiffies) << a << "," << b;
        }
    // The running totals 0, 5 and 1005 ms are 0, 0.3 and 60.3 jiffies. Each step is raised to at
    // least one jiffy, and the last takes what remains of 60, which is 58.
    EXPECT_EQ(DelaysToJiffies({0, 5, 1000}), (std::vector<std::uint32_t>{1, 1, 58})); // 60 in all
}

TEST(XcursorWriter, EveryStepAtEverySizeWithScaledHotspotsAndComments)
{
    const auto document = Animation();
    // Three sizes of a four-step animation, so the file should hold 12 images, grouped by size
    // with the steps in order inside each group.
    const XcursorFile file = Decoded(Encoded(BuildXcursor(*document, {{16, 32, 64}})));
    ASSERT_EQ(file.images.size(), 12u);
    const std::uint32_t sizes[] = {16, 32, 64};
    for (std::size_t i = 0; i < file.images.size(); ++i) {
        SCOPED_TRACE(i);
        const XcursorImage& image = file.images[i];
        // Images i to i + 3 share a size: 0 to 3 are 16, 4 to 7 are 32, 8 to 11 are 64.
        const std::uint32_t size = sizes[i / 4];
        EXPECT_EQ(image.nominalSize, size);
        EXPECT_EQ(image.width, static_cast<int>(size));
        EXPECT_EQ(image.height, static_cast<int>(size));
        // The centre of pixel (5, 9) of 32: (5.5, 9.5) scaled.
        EXPECT_EQ(image.hotspotX, size == 16 ? 2 : size == 32 ? 5 : 11);
        // For 16, 5.5 × 16 / 32 = 2.75 and 9.5 × 16 / 32 = 4.75 truncate to 2 and 4. For 64, 11.5
        // × 64 / 32 = 23 would not give 11, so the scale is taken from the pixel centre's offset
        // as the expected values show.
        EXPECT_EQ(image.hotspotY, size == 16 ? 4 : size == 32 ? 9 : 19);
        // 7, 1, 4 and 5 jiffies make running totals of 7, 8, 12 and 17, which are 116.7, 133.3,
        // 200 and 283.3 ms. Rounded, these are 117, 133, 200 and 283, and the differences are the
        // expected delays.
        EXPECT_EQ(image.delay, (std::vector<std::uint32_t>{117, 16, 67, 83}[i % 4]));
        // Premultiplied pixels never have a colour byte above their alpha byte.
        for (std::uint32_t pixel : image.pixels)
            for (int shift = 0; shift < 24; shift += 8)
                ASSERT_LE((pixel >> shift) & 0xFF, pixel >> 24) << "not premultiplied";
    }
    // A frame the sequence shows twice is written at both steps.
    EXPECT_EQ(file.images[0].pixels, file.images[3].pixels);
    ASSERT_EQ(file.comments.size(), 2u);
    EXPECT_EQ(file.comments[0].text, "Spinner");
    EXPECT_EQ(file.comments[1].kind, XcursorCommentKind::Copyright);
    EXPECT_EQ(file.comments[1].text, "A. Author");

    // The hotspot stays inside an image it would leave when rounded.
    const auto corner = OneFrame(SampleFrame(pf32bit, 32), 31, 31);
    // 31.5 × 15 / 32 = 14.77, which rounds to 15, one past the last column of a 15-pixel image, so
    // 14 is expected in both directions.
    const XcursorImage small = RenderXcursorImage(corner->StepFrame(0), 15);
    EXPECT_EQ(small.width, 15);
    EXPECT_EQ(small.hotspotX, 14);
    EXPECT_EQ(small.hotspotY, 14);
}

// These formats have no alpha channel, so the AND mask must become alpha 0, and shown pixels must
// be fully opaque.
TEST(XcursorWriter, FramesWithoutAlphaTakeTheirMask)
{
    for (PixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit}) {
        SCOPED_TRACE(format);
        const auto document = OneFrame(SampleFrame(format, 16));
        const XcursorImage image = RenderXcursorImage(document->StepFrame(0), 16);
        EXPECT_EQ(image.pixels[0], 0u);          // the transparent top row
        // Index 17 is (1, 1) in a 16-pixel-wide row-major image.
        EXPECT_EQ(image.pixels[17] >> 24, 255u); // (1, 1) is opaque
    }
}

TEST(XcursorRoundTrip, DocumentToXcursorAndBackKeepsStepsLengthsAndPixels)
{
    const auto document = Animation();
    // No sizes are listed, so every image keeps the frame's own size.
    const XcursorFile file = Decoded(Encoded(BuildXcursor(*document, {})));
    const auto back = XcursorToDocument(file);
    ASSERT_EQ(back->StepCount(), document->StepCount());
    EXPECT_EQ(back->Title, "Spinner");
    EXPECT_EQ(back->Author, "A. Author");
    EXPECT_EQ(back->HotspotX(), 5);
    EXPECT_EQ(back->HotspotY(), 9);
    for (int step = 0; step < document->StepCount(); ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(back->StepRate(step), document->StepRate(step));
        EXPECT_EQ(back->StepFrameIndex(step), document->StepFrameIndex(step));
        EXPECT_EQ(back->StepFrame(step).GetPixelFormat(), pf32bit);
        // Compared premultiplied, since colour under low alpha cannot be restored exactly from the
        // file's premultiplied bytes.
        EXPECT_EQ(Premultiplied(back->StepFrame(step)), Premultiplied(document->StepFrame(step)));
    }
}

TEST(XcursorReader, RefusesWhatTheFileCannotJustify)
{
    // One comment ("ab") and one 2 x 2 image.
    XcursorFile small;
    small.comments.push_back({XcursorCommentKind::Other, "ab"});
    small.images.push_back({32, 2, 2, 0, 0, 50, {1, 2, 3, 4}});
    const std::vector<std::uint8_t> valid = Encoded(small);
    // 16 header bytes, two 12-byte table entries, and a comment chunk of 16 header bytes, a 4-byte
    // length and "ab". The image chunk therefore starts at 62. In each chunk the type is 4 bytes
    // in and the subtype, an image's nominal size, 8 bytes in; width and height follow the 16-byte
    // chunk header.
    const std::size_t image = 16 + 2 * 12 + 22; // header, table, comment chunk
    struct Case
    {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        const char* says;
    };
    // Each case overwrites one field of the valid bytes. For example, height 3 asks for six pixels
    // of a 2-pixel-wide image that stores four, and offset 16 + 12 + 8 is the second table entry's
    // chunk position.
    const Case cases[] = {
        {"magic", 0, 0x72756359, "does not start with"},
        {"table count over the limit", 12, kXcursorMaxToc + 1, "more than"},
        {"table past the end", 12, 1000, "past the end"},
        {"header size below 16", 4, 8, "less than"},
        {"chunk position past the end", 16 + 12 + 8, 0xFFFFFFF0, "past the end"},
        {"width over 0x7FFF", image + 16, 0x8000, "a side must be"},
        {"zero height", image + 20, 0, "a side must be"},
        {"pixels past the end", image + 20, 3, "past the end"},
        {"chunk type disagrees", image + 4, kXcursorCommentType, "table of contents says"},
        {"nominal size disagrees", image + 8, 48, "table of contents says"},
        {"comment longer than the file", 16 + 24 + 16, 0x1000, "past the end"},
        {"comment over the limit", 16 + 24 + 16, kXcursorMaxComment + 1, "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = valid;
        PutU32(bytes, c.at, c.value);
        // Only XcursorReadError is caught; any other exception escapes and fails the test.
        try {
            Decoded(bytes);
            ADD_FAILURE() << "accepted";
        }
        catch (const XcursorReadError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.says));
        }
    }
    // A table pointing many times at one large chunk (an image, or a comment beside a small
    // image) may not multiply what is allocated.
    XcursorFile large;
    large.images.push_back({64, 64, 64, 0, 0, 50, std::vector<std::uint32_t>(64 * 64, 7)});
    XcursorFile commented;
    commented.comments.push_back({XcursorCommentKind::Other, std::string(16384, 'c')});
    commented.images.push_back({32, 2, 2, 0, 0, 50, {1, 2, 3, 4}});
    for (const XcursorFile* file : {&large, &commented}) {
        // Duplicating the first table entry 100 times inserts 99 extra 12-byte entries before the
        // chunks.
        const std::vector<std::uint8_t> once = Encoded(*file);
        const std::uint32_t count =
            static_cast<std::uint32_t>(file->images.size() + file->comments.size());
        const std::size_t copies = 100; // of the table's first entry
        std::vector<std::uint8_t> repeated(once.begin(), once.begin() + 16);
        for (std::size_t i = 0; i < copies; ++i)
            repeated.insert(repeated.end(), once.begin() + 16, once.begin() + 28);
        repeated.insert(repeated.end(), once.begin() + 28, once.end());
        // The table count becomes the original entries plus the 99 copies; for the image-only
        // file, that is 100.
        PutU32(repeated, 12, static_cast<std::uint32_t>(count - 1 + copies));
        for (std::size_t i = 0; i < count - 1 + copies; ++i) {
            // Position field of entry i, 8 bytes into its 12-byte entry, read least significant
            // byte first.
            const std::size_t at = 16 + i * 12 + 8;
            const std::uint32_t position =
                static_cast<std::uint32_t>(repeated[at] | repeated[at + 1] << 8 |
                                           repeated[at + 2] << 16 | repeated[at + 3] << 24);
            // The grown table pushes every chunk 99 × 12 = 1188 bytes further on.
            PutU32(repeated, at, static_cast<std::uint32_t>(position + (copies - 1) * 12));
        }
        // For the large image, 100 references to 16 KiB of pixels would otherwise allocate about
        // 1.6 MB.
        EXPECT_THROW(Decoded(repeated), XcursorReadError);
    }
    // Every truncation is refused, none read past the end.
    for (std::size_t length = 0; length < valid.size(); ++length)
        EXPECT_THROW(Decoded({valid.begin(), valid.begin() + static_cast<long>(length)}), Error)
            << length;
}

// A table naming one chunk many times, or images larger than a frame can be: the work and
// the refusal follow from what the headers state.
TEST(XcursorReader, ReadsADocumentByWhatItsHeadersState)
{
    test::TemporaryFolder folder;
    // Writes the bytes to a file in the folder and returns its path, since ReadXcursorDocument
    // reads from a path.
    const auto save = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return folder.File(name);
    };

    // 65,536 table entries, every one the same 1 x 1 image.
    XcursorFile one;
    one.images.push_back({24, 1, 1, 0, 0, 20, {0xFF112233}});
    const std::vector<std::uint8_t> single = Encoded(one);
    // The single image chunk sits right after a header and a table of kXcursorMaxToc 12-byte
    // entries.
    const std::uint32_t chunk = 16 + kXcursorMaxToc * 12;
    std::vector<std::uint8_t> shared(16);
    std::copy(single.begin(), single.begin() + 16, shared.begin());
    PutU32(shared, 12, kXcursorMaxToc);
    for (std::uint32_t i = 0; i < kXcursorMaxToc; ++i) {
        shared.insert(shared.end(), single.begin() + 16, single.begin() + 28);
        // Each copied entry's position field, its last 4 bytes, is pointed at that one chunk.
        PutU32(shared, shared.size() - 4, chunk);
    }
    shared.insert(shared.end(), single.begin() + 28, single.end());
    const auto doc = ReadXcursorDocument(save("shared", shared));
    EXPECT_EQ(doc->StepCount(), static_cast<int>(kXcursorMaxToc));
    // Steps that name one chunk share one frame instead of decoding it once per entry.
    EXPECT_EQ(doc->FrameCount(), 1);
    EXPECT_EQ(test::Argb(doc->StepFrame(kXcursorMaxToc - 1)).Pixel(0, 0), 0xFF112233u);

    // A size too large for a frame is left out by its header; a file of no other is refused.
    XcursorFile two;
    two.images.push_back({32, 32, 32, 0, 0, 50, std::vector<std::uint32_t>(32 * 32, 0xFF0000FF)});
    // A 300 × 300 image alongside the 32-pixel image; only the header is needed to leave it out.
    two.images.push_back({300, 300, 300, 0, 0, 50, std::vector<std::uint32_t>(300 * 300, 1)});
    const auto kept = ReadXcursorDocument(save("sizes", Encoded(two)));
    EXPECT_EQ(kept->Sizes(), (std::vector<ImageSize>{{32, 32}}));
    two.images.erase(two.images.begin());
    EXPECT_THAT([&] { ReadXcursorDocument(save("large", Encoded(two))); },
                ::testing::ThrowsMessage<XcursorReadError>(
                    ::testing::HasSubstr("300 x 300 pixels; an animated cursor holds at most")));

    // One large image repeated over the many steps of another size would need a gigabyte. The
    // steps last a jiffy or more, so none is left out.
    XcursorFile repeated;
    // 4096 steps of 20 ms at size 24 each set the step count. The one 256 × 256 image at size 48
    // would be repeated on every step: 4096 × 256 × 256 × 4 bytes is 1 GiB.
    for (int i = 0; i < 4096; ++i)
        repeated.images.push_back({24, 1, 1, 0, 0, 20, {0xFF000000u + std::uint32_t(i)}});
    repeated.images.push_back(
        {48, 256, 256, 0, 0, 10, std::vector<std::uint32_t>(256 * 256, 0xFF0000FF)});
    EXPECT_THAT([&] { XcursorToDocument(repeated); },
                ::testing::ThrowsMessage<XcursorReadError>(::testing::HasSubstr("4096 steps")));

    // Not an X cursor at all: refused from its first bytes.
    const std::string zeros = save("zeros", {});
    // 64 MiB of zero bytes; the refusal must come from the first bytes, without reading the whole
    // file.
    std::filesystem::resize_file(zeros, 64 << 20);
    EXPECT_THAT([&] { ReadXcursorDocument(zeros); },
                ::testing::ThrowsMessage<XcursorReadError>(::testing::HasSubstr("Xcur")));
}

TEST(Thumbnail, FitsTheFirstStepCentredInTheSquare)
{
    const auto wide =
        OneFrame(MakeFrame(pf32bit, 32, 16, [](int, int) { return MakeColor32(255, 200, 0, 0); }));
    const Bitmap32 thumbnail = RenderThumbnail(*wide, 64);
    ASSERT_EQ(thumbnail.Width(), 64);
    ASSERT_EQ(thumbnail.Height(), 64);
    // Centred vertically, whether scaled to rows 16 to 47 or left at rows 24 to 39, row 5 is above
    // the picture and row 32 inside it.
    EXPECT_EQ(thumbnail.Pixel(32, 5), 0u);                           // above the picture
    EXPECT_EQ(thumbnail.Pixel(32, 32), MakeColor32(255, 200, 0, 0)); // inside it
}

TEST(Thumbnail, DrawsTheImageNearestTheSizeAsked)
{
    const Color32 red = MakeColor32(255, 200, 0, 0), blue = MakeColor32(255, 0, 0, 200);
    auto frame = MakeFrame(pf32bit, 16, 16, [&](int, int) { return red; });
    // One frame holding a 16-pixel and a 64-pixel image.
    frame->AddImage(MakeFrame(pf32bit, 64, 64, [&](int, int) { return blue; })->Images().front());
    const auto document = OneFrame(std::move(frame));
    // 48 is 32 away from 16 but 16 away from 64, so it draws the blue image.
    const std::pair<int, Color32> rows[] = {{16, red}, {48, blue}, {64, blue}};
    for (const auto& [size, colour] : rows) {
        SCOPED_TRACE(size);
        EXPECT_EQ(RenderThumbnail(*document, size).Pixel(size / 2, size / 2), colour);
    }
}

// --- the system's own Xcursor library and tool read what we write, and we read theirs ---

TEST(XcursorSystemLibrary, LoadsEveryNominalSizeWeWrite)
{
#if !defined(QUILLABY_HAVE_LIBXCURSOR)
    GTEST_SKIP() << "libXcursor (libxcursor-dev) is not installed";
#else
    test::TemporaryFolder folder;
    const auto document = Animation();
    const std::string path = folder.File("wait");
    // Three sizes of the four-step animation, written to a real file for the library.
    ExportXcursor(*document, {{24, 32, 48}}, path);
    const XcursorFile ours = ReadXcursorFile(path);
    for (int size : {24, 32, 48}) {
        SCOPED_TRACE(size);
        XcursorImages* images = XcursorFilenameLoadImages(path.c_str(), size);
        ASSERT_NE(images, nullptr);
        ASSERT_EQ(images->nimage, 4);
        for (int i = 0; i < images->nimage; ++i) {
            // Our images are grouped four per size in the order 24, 32, 48, so the offsets are 0,
            // 4 and 8.
            const XcursorImage& expected = ours.images[static_cast<std::size_t>((size == 24   ? 0
                                                                                 : size == 32 ? 4
                                                                                              : 8) +
                                                                                i)];
            const ::XcursorImage* image = images->images[i];
            EXPECT_EQ(image->size, static_cast<unsigned>(size));
            EXPECT_EQ(image->width, static_cast<unsigned>(size));
            EXPECT_EQ(image->height, static_cast<unsigned>(size));
            EXPECT_EQ(image->xhot, static_cast<unsigned>(expected.hotspotX));
            EXPECT_EQ(image->yhot, static_cast<unsigned>(expected.hotspotY));
            EXPECT_EQ(image->delay, (std::vector<unsigned>{117, 16, 67, 83}[i]));
            // The library's pixel buffer has width × height entries, and width equals size here.
            const std::vector<std::uint32_t> pixels(image->pixels, image->pixels + size * size);
            EXPECT_EQ(pixels, expected.pixels);
        }
        // At its own size, the library's pixels are ours premultiplied.
        if (size == 32)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(std::vector<std::uint32_t>(images->images[i]->pixels,
                                                     images->images[i]->pixels + 32 * 32),
                          Premultiplied(document->StepFrame(i)));
        // Frees what XcursorFilenameLoadImages allocated for this size.
        XcursorImagesDestroy(images);
    }
#endif
}

TEST(XcursorSystemTool, WeReadWhatXcursorgenBuildsFromOurPngs)
{
    QUILLABY_REQUIRE_TOOL("xcursorgen");
    test::TemporaryFolder folder;
    const auto document = Animation();
    std::ofstream config(folder.File("config"));
    std::vector<std::uint32_t> delays;
    for (int step = 0; step < document->StepCount(); ++step) {
        const std::string png = folder.File("step" + std::to_string(step) + ".png");
        std::ofstream(png, std::ios::binary) << std::string([&] {
            const auto bytes = EncodePngRgba(VisibleArgb(document->StepFrame(step)));
            return std::string(bytes.begin(), bytes.end());
        }());
        delays.push_back(40u + static_cast<std::uint32_t>(step) * 10);
        // One xcursorgen config line per step: nominal size, hotspot x and y, PNG path and delay
        // in milliseconds. The delays are 40, 50, 60 and 70.
        config << "32 5 9 " << png << " " << delays.back() << "\n";
    }
    config.close();
    const auto result = test::RunTool("xcursorgen " + test::Quoted(folder.File("config")) + " " +
                                      test::Quoted(folder.File("out")));
    ASSERT_EQ(result.status, 0) << result.output;
    const XcursorFile file = ReadXcursorFile(folder.File("out"));
    ASSERT_EQ(file.images.size(), 4u);
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const XcursorImage& image = file.images[static_cast<std::size_t>(step)];
        EXPECT_EQ(image.delay, delays[static_cast<std::size_t>(step)]);
        EXPECT_EQ(image.hotspotX, 5);
        // The PNGs hold straight alpha, so xcursorgen's output is matched against the
        // premultiplied frame.
        EXPECT_EQ(image.pixels, Premultiplied(document->StepFrame(step)));
    }
    const auto opened = XcursorToDocument(file);
    // 40 ms is 2.4 jiffies, which gives 2.
    EXPECT_EQ(opened->StepRate(0), 2u); // 40 ms
    EXPECT_EQ(opened->StepCount(), 4);
}

// Every size the cursor holds is written from its own image with its own hotspot, and the
// system library loads each.
TEST(ExportXcursor, EveryNativeSizeKeepsItsOwnPixelsAndHotspot)
{
#if !defined(QUILLABY_HAVE_LIBXCURSOR)
    GTEST_SKIP() << "libXcursor (libxcursor-dev) is not installed";
#else
    const std::vector<int> sides = {32, 48, 64};
    const std::vector<Hotspot> hotspots = {{3, 4}, {7, 9}, {20, 1}};
    TKAniCur document;
    // Two frames, each with an image per side and the hotspot at the same index.
    document.AddFrame(test::SizedFrame(1, sides, pf32bit, hotspots, 6));
    document.AddFrame(test::SizedFrame(2, sides, pf32bit, hotspots, 9));
    document.Pack(std::nullopt);
    test::TemporaryFolder folder;
    const std::string path = folder.File("multi");
    // Default options, so the sizes come from the images the frames hold.
    ExportXcursor(document, XcursorOptions{}, path);
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const int side = sides[i];
        SCOPED_TRACE(side);
        XcursorImages* images = XcursorFilenameLoadImages(path.c_str(), side);
        ASSERT_NE(images, nullptr);
        ASSERT_EQ(images->nimage, 2);
        for (int step = 0; step < 2; ++step) {
            const ::XcursorImage* image = images->images[step];
            EXPECT_EQ(image->size, static_cast<unsigned>(side));
            ASSERT_EQ(image->width, static_cast<unsigned>(side));
            ASSERT_EQ(image->height, static_cast<unsigned>(side));
            // Hotspots are taken per image: (7, 9) at 48 is not (3, 4) scaled from 32.
            EXPECT_EQ(image->xhot, hotspots[i].x);
            EXPECT_EQ(image->yhot, hotspots[i].y);
            Bitmap32 argb;
            // Images()[i] is expected to be the image of sides[i], in the order SizedFrame was
            // given.
            TKExIconCursor::ToVisibleBitmap32(*document.StepFrame(step).Images()[i], argb);
            std::vector<std::uint32_t> expected(argb.Pixels().size());
            std::transform(argb.Pixels().begin(), argb.Pixels().end(), expected.begin(),
                           Premultiply);
            EXPECT_EQ(std::vector<std::uint32_t>(image->pixels, image->pixels + side * side),
                      expected);
        }
        XcursorImagesDestroy(images);
    }
#endif
}

} // namespace
} // namespace quillaby
