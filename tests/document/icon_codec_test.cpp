/*
 * Checks that icon and cursor files survive loading and saving: the byte layout of a one-image
 * file, the directory fields each pixel format writes, PNG images, a bitmap header that disagrees
 * with its directory entry, refused files with their exact messages, and cursors kept byte for
 * byte. Each test builds a file with the fixture helpers and loads it through TKExIcon or
 * TKExCursor. Bytes are then checked with Get16 and Get32 against the 6-byte header and the
 * 16-byte entries. With one entry, the image starts at byte 22.
 */
#include "byte_fixtures.h"

#include "document/ex_icon.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace fixtures;

TEST(IconCodec, OneImageIconAndItsCursorModeVariantHaveTheFileLayout)
{
    auto frame = MakeFrame(pf4bit, 32, 32, 0);
    const Bytes icon = frame->Encode();
    // 766 = 6 header + 16 entry + 40 bitmap header + 64 palette (16 colours of 4 bytes) + 512
    // pixel bytes (32 rows of 16 bytes at 4 bits) + 128 mask bytes (32 rows of 4 bytes).
    ASSERT_EQ(icon.size(), 766u); // 6 + 16 + 40 + 64 + 512 + 128
    EXPECT_EQ(Get16(icon, 0), 0u);
    EXPECT_EQ(Get16(icon, 2), 1u); // icon
    EXPECT_EQ(Get16(icon, 4), 1u);
    // Width, height, colour count and a zero byte.
    EXPECT_EQ(Bytes(icon.begin() + 6, icon.begin() + 10), (Bytes{32, 32, 16, 0}));
    EXPECT_EQ(Get16(icon, 10), 1u); // planes
    EXPECT_EQ(Get16(icon, 12), 0u); // bit count
    // 744 = 766 - 22 image bytes, and they are stored at offset 22 = 6 + 16.
    EXPECT_EQ(Get32(icon, 14), 744u);
    EXPECT_EQ(Get32(icon, 18), 22u);
    EXPECT_EQ(Bytes(icon.begin() + 22, icon.end()), frame->Image().Data);

    // In cursor mode the type word becomes 2, and the words at 10 and 12 carry the hotspot in
    // place of planes and bit count.
    frame->CursorMode = true;
    frame->HotspotX = 5;
    frame->HotspotY = 7;
    Bytes cursor = frame->Encode();
    ASSERT_EQ(cursor.size(), 766u);
    EXPECT_EQ(Get16(cursor, 2), 2u);
    EXPECT_EQ(Get16(cursor, 10), 5u);
    EXPECT_EQ(Get16(cursor, 12), 7u);
    // Nothing else differs.
    cursor[2] = 1;
    cursor[10] = 1;
    cursor[12] = 0;
    // Only once the three cursor fields are set back to the icon's values must the two files
    // match.
    EXPECT_EQ(cursor, icon);
}

TEST(IconCodec, EntryFieldsFollowThePixelFormatAndEveryWritableFormatReadsBack)
{
    // The colour count byte is set only for the 2- and 16-colour formats, and the bit count word
    // is 0 for those same two, so their size comes from the bitmap header.
    const struct
    {
        PixelFormat format;
        int colorCount;
        int bitCount;
    } rows[] = {{pf1bit, 2, 0},   {pf4bit, 16, 0},  {pf8bit, 0, 8},
                {pf16bit, 0, 16}, {pf24bit, 0, 24}, {pf32bit, 0, 32}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.format));
        auto frame = MakeFrame(row.format, 9, 5, 2);
        const Bytes file = frame->Encode();
        EXPECT_EQ(file[6], 9);
        EXPECT_EQ(file[7], 5);
        EXPECT_EQ(file[8], row.colorCount);
        EXPECT_EQ(Get16(file, 12), static_cast<std::uint32_t>(row.bitCount));

        MemoryStream in(file);
        TKExIcon back;
        back.LoadFromStream(in);
        EXPECT_EQ(back.Image().Data, frame->Image().Data);
        EXPECT_EQ(back.GetPixelFormat(), row.format);
        EXPECT_EQ(back.GetWidth(), 9);
        EXPECT_EQ(back.GetHeight(), 5);
    }
    auto fifteen = MakeFrame(pf15bit, 9, 5, 2);
    MemoryStream out;
    EXPECT_EQ(ErrorText([&] { fifteen->SaveToStream(out); }), "Invalid Icon or Cursor");
    EXPECT_EQ(out.Size(), 0);
}

// Each of the four values passed per pixel comes from x and y, so pixels differ across the picture
// and any misplaced pixel or value shows after a PNG round trip.
Bitmap32 Gradient(int width, int height)
{
    Bitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, MakeColor32((x + y) % 256, x % 256, y % 256, (x * y) % 256));
    return picture;
}

TEST(IconCodec, PngImageOfTwoHundredFiftySixPixelsLoadsAndIsWrittenBackAsPng)
{
    const Bitmap32 picture = Gradient(256, 256);
    const Bytes png = EncodePngRgba(picture);
    // The entry's bit count gives the pixel format; written back, the entry says that format's
    // bits even where a bitmap image would say 0.
    const struct
    {
        std::uint16_t bitCount;
        PixelFormat format;
        int colorCount;
    } rows[] = {{32, pf32bit, 0}, {4, pf4bit, 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bitCount);
        // Width, height and colour count are 0, and planes are 1. The bit count comes from the
        // row, even 4 for a 32-bit PNG.
        MemoryStream in(IconFile(1, {{0, 0, 0, 1, row.bitCount, png}}));
        TKExIcon icon;
        icon.LoadFromStream(in);
        EXPECT_EQ(icon.GetWidth(), 256);
        EXPECT_EQ(icon.GetHeight(), 256);
        EXPECT_TRUE(icon.Image().IsPng);
        EXPECT_EQ(icon.GetPixelFormat(), row.format);
        Bitmap32 decoded;
        icon.ToBitmap32(decoded);
        EXPECT_EQ(decoded.Pixels(), picture.Pixels());

        const Bytes file = icon.Encode();
        // A side of 256 does not fit the one-byte fields, so it is written as 0.
        EXPECT_EQ(file[6], 0);
        EXPECT_EQ(file[7], 0);
        EXPECT_EQ(file[8], row.colorCount);
        EXPECT_EQ(Get16(file, 12), row.bitCount);
        // With one entry, the size field must cover every byte after the 22-byte prefix.
        ASSERT_EQ(Get32(file, 14), file.size() - 22);
        const PngPicture written = DecodePng(file.data() + 22, file.size() - 22);
        EXPECT_EQ(written.pixels.Pixels(), picture.Pixels());
    }
}

TEST(IconCodec, PictureFollowsTheBitmapHeaderWhereTheEntryDisagrees)
{
    const Bytes image = SmallPicture(); // 32 x 32
    // 48, 16 and 0 all differ from the picture's 32, yet the loaded size always follows the bitmap
    // header.
    for (int side : {48, 16, 0}) {
        SCOPED_TRACE(side);
        MemoryStream in(IconFile(1, {{side, side, 16, 1, 4, image}}));
        TKExIcon icon;
        icon.LoadFromStream(in);
        EXPECT_EQ(icon.GetWidth(), 32);
        EXPECT_EQ(icon.GetHeight(), 32);
        EXPECT_EQ(icon.Image().Data, image);
        Bitmap32 picture;
        icon.ToBitmap32(picture);
        EXPECT_EQ(picture.Width(), 32);
    }
}

TEST(IconCodec, RefusedIconFilesRaiseTheirMessage)
{
    struct Row
    {
        std::string what;
        Bytes file;
        std::string message;
    };
    Bytes pastTheEnd = IconFile(1, {{32, 32, 16, 1, 4, SmallPicture()}});
    // Dropping the last byte makes the image read run past the end of the stream.
    pastTheEnd.resize(pastTheEnd.size() - 1);
    Bytes rle16 = Dib(4, 4, 16);
    // Writes 1 into the bitmap header's compression field at offset 16, so a 16-bit image claims
    // run-length compression.
    Patch32(rle16, 16, 1);
    std::vector<Row> rows = {
        {"cursor file", CursorFile(SmallPicture(), 32, 32, 1, 1), "Invalid Icon or Cursor"},
        {"image past the end", pastTheEnd, "Stream read error"},
        {"16 bits, run-length compressed", IconFile(1, {{4, 4, 0, 1, 16, rle16}}),
         "Pixel Format Not Valid for Icons or Cursors"},
        // refused by its header, before a picture of any size is decoded
        {"PNG wider than a directory can say",
         IconFile(1,
                  {{0, 1, 0, 1, 32, EncodePngRgba(Bitmap32(257, 1, MakeColor32(255, 1, 2, 3)))}}),
         "The PNG image is 257 x 1 pixels, more than the 256 pixels a side an icon or cursor image "
         "can have"},
    };
    // Every fixture image whose header misstates its contents is refused with the same message.
    for (const LyingImage& lie : LyingImages())
        rows.push_back(
            {lie.what, IconFile(1, {{8, 8, 16, 1, 4, lie.image}}), "Invalid Icon or Cursor"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryStream in(row.file);
        TKExIcon icon;
        EXPECT_EQ(ErrorText([&] { icon.LoadFromStream(in); }), row.message);
    }
}

// Every entry of a 65535-entry directory pointing at the same large image made the readers copy
// that image once per entry: a 2 MB file took 128 GB. Images of a real file do not overlap, so
// entries claiming more bytes than the file holds are refused before any image is copied.
TEST(IconCodec, DirectoriesClaimingMoreImageBytesThanTheFileHoldsAreRefused)
{
    // Builds a directory of count entries that all point at one stored image, so together they
    // claim count times the bytes the file holds.
    auto sharedImage = [](std::uint16_t type, std::uint16_t count) {
        const Bytes image = SmallPicture();
        Bytes file = IconFile(type, std::vector<IconEntry>(count, {32, 32, 16, 1, 4, image}));
        // every entry at the first image; only that one is stored
        const std::uint32_t first = 6 + 16u * count;
        for (std::uint16_t i = 0; i < count; ++i)
            Patch32(file, 6 + 16u * i + 12, first);
        // Keeps the directory and the single image, with nothing after them.
        file.resize(first + image.size());
        return file;
    };
    // Even 2 entries claim twice the stored image bytes. The cursor class refuses with its own
    // message.
    for (std::uint16_t count : {2, 1000}) {
        SCOPED_TRACE(count);
        MemoryStream in(sharedImage(1, count));
        TKExIcon icon;
        EXPECT_EQ(ErrorText([&] { icon.LoadFromStream(in); }), "Invalid Icon or Cursor");
        TKExCursor cursor;
        EXPECT_EQ(ErrorText([&] {
                      cursor.LoadFromFile(WriteTempFile("shared.cur", sharedImage(2, count)));
                  }),
                  "Invalid cursor");
    }

    // A count of entries the file cannot hold is refused before records are made for them.
    Bytes manyEntries = IconFile(1, {{32, 32, 16, 1, 4, SmallPicture()}});
    // A count of 65535 needs 6 + 16 * 65535 directory bytes, far more than the file holds, so
    // reading the directory fails.
    manyEntries[4] = 0xFF;
    manyEntries[5] = 0xFF;
    MemoryStream in(manyEntries);
    TKExIcon icon;
    EXPECT_EQ(ErrorText([&] { icon.LoadFromStream(in); }), "Stream read error");
}

TEST(IconCodec, CursorFilesLoadAndSaveWithEveryHotspotAndByte)
{
    // A 32 x 32 4-bit image with hotspot 3,4, then a 5 x 3 24-bit image with hotspot 10,11.
    const Bytes file = IconFile(2, {{32, 32, 16, 3, 4, SmallPicture(1)},
                                    {5, 3, 0, 10, 11, Dib(5, 3, 24, [](int x, int y) {
                                         return static_cast<std::uint32_t>(0x102030 * (x + y));
                                     })}});
    const std::string in = WriteTempFile("cursor_in.cur", file);
    const std::string out = testing::TempDir() + "cursor_out.cur";
    TKExCursor cursor;
    cursor.LoadFromFile(in);
    ASSERT_EQ(cursor.ImageCount(), 2);
    EXPECT_EQ(cursor.ImageIndex(), 0);
    // Each cursor image's data begins with its hotspot as two little-endian 16-bit words.
    EXPECT_EQ(Bytes(cursor.Images()[0]->Data.begin(), cursor.Images()[0]->Data.begin() + 4),
              (Bytes{3, 0, 4, 0}));
    EXPECT_EQ(Bytes(cursor.Images()[1]->Data.begin(), cursor.Images()[1]->Data.begin() + 4),
              (Bytes{10, 0, 11, 0}));
    EXPECT_EQ(cursor.Images()[1]->PixelFormat, pf24bit);
    cursor.SaveToFile(out);
    // Saving reproduces the input byte for byte, both entries included.
    EXPECT_EQ(ReadWholeFile(out), file);

    // An image size another program filled in is kept as read and written as 0.
    Bytes sized = SmallPicture(1);
    // Offset 20 of the bitmap header is the image size field, set to the bytes after the 40-byte
    // header.
    Patch32(sized, 20, static_cast<std::uint32_t>(sized.size() - 40));
    TKExCursor filled;
    filled.LoadFromFile(
        WriteTempFile("cursor_sized.cur", IconFile(2, {{32, 32, 16, 3, 4, sized}})));
    filled.SaveToFile(out);
    // The written file matches the one without the filled-in size, so that field goes out as 0.
    EXPECT_EQ(ReadWholeFile(out), IconFile(2, {{32, 32, 16, 3, 4, SmallPicture(1)}}));
    MemoryStream iconIn(IconFile(1, {{32, 32, 16, 1, 4, sized}}));
    TKExIcon filledIcon;
    filledIcon.LoadFromStream(iconIn);
    const Bytes encoded = filledIcon.Encode();
    // Icons do the same: the encoded image equals the picture with a zero size field.
    EXPECT_EQ(Bytes(encoded.begin() + 22, encoded.end()), SmallPicture(1));

    // Each class reads only its own file type.
    TKExCursor notACursor;
    // An icon file is refused by the cursor class, which reads only type 2 files.
    EXPECT_EQ(ErrorText([&] {
                  notACursor.LoadFromFile(
                      WriteTempFile("icon.ico", IconFile(1, {{32, 32, 16, 1, 4, SmallPicture()}})));
              }),
              "Invalid cursor");
}

TEST(IconCodec, SaveAsPngNeedsAThirtyTwoBitImage)
{
    // A 24-bit image cannot be saved as PNG. The error comes before anything is written to the
    // stream.
    auto frame = MakeFrame(pf24bit, 6, 4, 0);
    MemoryStream refused;
    EXPECT_EQ(ErrorText([&] { frame->SaveAsPng(refused); }),
              "Invalid data for saving icon with PNG compression");
    EXPECT_EQ(refused.Size(), 0);

    auto alpha = MakeFrame(pf32bit, 6, 4, 0);
    MemoryStream png;
    alpha->SaveAsPng(png);
    // After writing, the stream is rewound to 0, so it can be read back at once.
    EXPECT_EQ(png.Position(), 0);
    const PngPicture decoded = DecodePng(png.Bytes().data(), png.Bytes().size());
    // The PNG is RGBA, and its pixels equal the frame's own conversion to 32-bit pixels.
    EXPECT_EQ(decoded.colorType, kPngRgba);
    Bitmap32 expected;
    alpha->ToBitmap32(expected);
    EXPECT_EQ(decoded.pixels.Pixels(), expected.Pixels());
}

} // namespace
} // namespace quillaby
