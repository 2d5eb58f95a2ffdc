// The Import Picture tab's model without its widgets: what each kind of source shows, and what
// a selection cuts from it with the transparency settings; then pictures too large to import.
#include "imaging/frame_access.h"
#include "import/conversions.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/jpeg_codec.h"
#include "platform/png_codec.h"

#include "../allocation_probe.h"
#include "support/documents.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quillaby {
namespace {

using test::Opaque;

// 4 x 3: fuchsia at the top left, blue at the bottom right, red elsewhere.
TColor PictureColor(int x, int y)
{
    // Only (0,0) and (3,2) differ from red, so a check at any other pixel, such as (1,1) or (1,0),
    // expects red; with 4 columns and 3 rows, (3,2) is the last pixel in row-major order.
    if (x == 0 && y == 0)
        return clFuchsia;
    if (x == 3 && y == 2)
        return clBlue;
    return clRed;
}

// SetRaw stores each colour as given, so the fuchsia corner keeps the exact value that the keyed
// cases name as their transparency colour.
Bitmap Picture24()
{
    Bitmap b(4, 3, pf24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            b.SetRaw(x, y, PictureColor(x, y));
    return b;
}

// The same colours with alpha: transparent top left, half see-through bottom right.
Bitmap32 Picture32()
{
    // Alpha 0 at (0,0) and exactly 128 at (3,2) test both ends: a fully clear pixel, and the
    // half-alpha threshold that the "png over white" case depends on.
    Bitmap32 b(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            b.SetPixel(x, y,
                       Color32Of(PictureColor(x, y), x == 0 && y == 0   ? 0
                                                     : x == 3 && y == 2 ? 128
                                                                        : 255));
    return b;
}

// The screen is 4 x 3 with a three-colour global palette: index 0 red, 1 blue, 2 lime.
GifAnimation TwoFrameGif()
{
    GifAnimation gif;
    gif.width = 4;
    gif.height = 3;
    gif.globalPalette = {clRed, clBlue, clLime};
    DecodedGifFrame full;
    full.width = 4;
    full.height = 3;
    full.palette = gif.globalPalette;
    // Twelve indices cover 4 x 3 in row-major order; index 11 is 2 * 4 + 3, pixel (3,2), made
    // blue.
    full.indices.assign(12, 0);
    full.indices[11] = 1;
    // The second frame paints lime over the top row only, index 1 of it left see-through.
    DecodedGifFrame patch;
    // The patch spans x = 1..3 of one row, and its top is left at the default; the expectations
    // below read it as row 0. Index 2 paints lime at (1,0) and (3,0), and index 1 at (2,0) lets
    // frame 1's red show through.
    patch.left = 1;
    patch.width = 3;
    patch.height = 1;
    patch.palette = gif.globalPalette;
    patch.indices = {2, 1, 2};
    patch.transparentIndex = 1;
    gif.frames = {full, patch};
    return gif;
}

// One checked pixel of a cut: its RGB, whether CutMask marks it with raw 1, and the red channel of
// CutAlpha, which the loop reads as the pixel's alpha.
struct Expect
{
    int x, y;
    TColor color;
    bool masked; // white in CutMask
    int alpha;   // CutAlpha
};

// One source setup. prepare fills the model's source and settings. An entry of -1 skips
// SelectEntry, for Picture cases that have no entry list. edits is the selection typed in after
// SelectAll, and cutWidth and cutHeight are the size it must cut.
struct KindCase
{
    const char* name;
    SourceKind kind;
    std::function<void(ImportModel&)> prepare;
    int entry;
    Rect edits;
    int cutWidth, cutHeight;
    std::vector<Expect> expect;
};

// Lists `count` entries in the model, so that SelectEntry has something to pick for multi-entry
// sources.
void SetFrames(ImportModel& model, int count)
{
    model.SetFrameEntries(count);
}

TEST(ImportModel, EachSourceKindCutsMasksAndKeepsAlpha)
{
    const std::vector<KindCase> cases = {
        {"bmp, fuchsia keyed",
         SourceKind::Picture,
         [](ImportModel& m) {
             // Picture cases set workImage directly instead of a source, so the cut comes straight
             // from this bitmap.
             m.workImage = Picture24();
             m.makeTransparent = true;
             m.transparencyColor = clFuchsia;
         },
         -1,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clFuchsia, true, 0}, {3, 2, clBlue, false, 255}, {1, 1, clRed, false, 255}}},
        {"bmp, nothing keyed",
         SourceKind::Picture,
         [](ImportModel& m) {
             m.workImage = Picture24();
             m.makeTransparent = false;
         },
         -1,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clFuchsia, false, 255}}},
        // Right to left and bottom to top, reaching past the picture: outside shows the key.
        {"bmp, selection past the edge",
         SourceKind::Picture,
         [](ImportModel& m) {
             m.workImage = Picture24();
             m.makeTransparent = true;
             // Lime occurs nowhere in the picture, so only the area outside the picture can be
             // masked.
             m.transparencyColor = clLime;
         },
         -1,
         {6, 4, 2, 1},
         4,
         3,
         {{1, 1, clBlue, false, 255}, {0, 0, clRed, false, 255}, {2, 2, clLime, true, 0}}},
        {"png with alpha",
         SourceKind::Png,
         [](ImportModel& m) {
             // An RGBA colour type with a bitmap that really has partial alpha; keepAlpha is
             // honoured only while keepAlphaEnabled is also set.
             PngSource png;
             png.picture.colorType = kPngRgba;
             png.picture.pixels = Picture32();
             m.source = std::move(png);
             m.keepAlphaEnabled = m.keepAlpha = true;
             m.targetFormat = pf32bit;
             SetFrames(m, 1);
         },
         0,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clFuchsia, true, 0}, {3, 2, clBlue, false, 128}, {1, 0, clRed, false, 255}}},
        // Without its alpha a PNG pixel keeps its own colour from half alpha on (the blue one
        // has 128), and takes the transparency colour below: never a blend of the two.
        {"png over white, keyed",
         SourceKind::Png,
         [](ImportModel& m) {
             PngSource png;
             png.picture.colorType = kPngRgba;
             png.picture.pixels = Picture32();
             m.source = std::move(png);
             // keepAlpha stays off, so alpha 128 at (3,2) becomes opaque blue, and alpha 0 at
             // (0,0) becomes the white key.
             m.makeTransparent = true;
             m.transparencyColor = clWhite;
             SetFrames(m, 1);
         },
         0,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clWhite, true, 0}, {3, 2, clBlue, false, 255}}},
        {"strip, second frame",
         SourceKind::Strip,
         [](ImportModel& m) {
             // The second frame is all yellow, and yellow is the key, so every pixel cut from
             // entry 1 is masked.
             Bitmap second = Picture24();
             second.Fill(clYellow);
             m.source = StripSource{{Picture24(), second}};
             m.makeTransparent = true;
             m.transparencyColor = clYellow;
             // With edits {1,1,3,3}, the cut is 2 x 2, from x 1..2 and y 1..2 of the second frame.
             SetFrames(m, 2);
         },
         1,
         {1, 1, 3, 3},
         2,
         2,
         {{0, 0, clYellow, true, 0}, {1, 1, clYellow, true, 0}}},
        // Frame 2 of a GIF is shown composed over frame 1; its see-through index paints nothing.
        {"gif, composed second frame",
         SourceKind::Gif,
         [](ImportModel& m) {
             GifSource gif;
             gif.animation = std::make_unique<GifAnimation>(TwoFrameGif());
             m.source = std::move(gif);
             // No pixel of either frame is fuchsia, so nothing in the composed frame is masked.
             m.makeTransparent = true;
             m.transparencyColor = clFuchsia;
             SetFrames(m, 2);
         },
         1,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clRed, false, 255},
          {1, 0, clLime, false, 255},
          {2, 0, clRed, false, 255},
          {3, 2, clBlue, false, 255}}},
        {"icon, 32-bit with alpha",
         SourceKind::Icon,
         [](ImportModel& m) {
             // The icon file is built as 32-bit so its alpha survives FromBitmap32; 128 at (3,2)
             // must reach CutAlpha unchanged.
             IconSource icon{std::make_unique<TKExIcon>()};
             icon.file->SetPixelFormat(pf32bit);
             icon.file->SetWidth(4);
             icon.file->SetHeight(3);
             icon.file->FromBitmap32(Picture32());
             m.source = std::move(icon);
             m.keepAlphaEnabled = m.keepAlpha = true;
             m.targetFormat = pf32bit;
             SetFrames(m, 1);
         },
         0,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clFuchsia, true, 0}, {3, 2, clBlue, false, 128}}},
        // A cursor's transparent pixels render in the transparency colour and are keyed.
        {"cursor, 24-bit with mask",
         SourceKind::Cursor,
         [](ImportModel& m) {
             CursorSource cursor{std::make_unique<TKExCursor>()};
             auto frame = test::MakeFrame(pf24bit, 4, 3, [](int x, int y) {
                 // kClear marks the cursor's transparent pixel, which the model renders in the
                 // lime transparency colour.
                 return x == 0 && y == 0 ? test::kClear : Opaque(PictureColor(x, y));
             });
             cursor.file->Assign(*frame);
             m.source = std::move(cursor);
             m.makeTransparent = true;
             m.transparencyColor = clLime;
             SetFrames(m, 1);
         },
         0,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clLime, true, 0}, {3, 2, clBlue, false, 255}}},
        {"psd, 24-bit, fuchsia keyed",
         SourceKind::Psd,
         [](ImportModel& m) {
             // A Photoshop source is held in a TKExIcon like the icon case; its clear corner must
             // render in fuchsia and be keyed.
             PsdSource psd{std::make_unique<TKExIcon>()};
             psd.image->Assign(*test::MakeFrame(pf24bit, 4, 3, [](int x, int y) {
                 return x == 0 && y == 0 ? test::kClear : Opaque(PictureColor(x, y));
             }));
             m.source = std::move(psd);
             m.makeTransparent = true;
             m.transparencyColor = clFuchsia;
             SetFrames(m, 1);
         },
         0,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clFuchsia, true, 0}, {1, 1, clRed, false, 255}}},
        {"ani, second step",
         SourceKind::Ani,
         [](ImportModel& m) {
             // Entry 1 is the second frame, the all-yellow one. makeTransparent is off, so nothing
             // is masked and alpha is 255 everywhere.
             auto yellow =
                 test::MakeFrame(pf24bit, 4, 3, [](int, int) { return Opaque(clYellow); });
             auto first = test::MakeFrame(pf24bit, 4, 3,
                                          [](int x, int y) { return Opaque(PictureColor(x, y)); });
             m.source = AniSource{test::DocumentOf(std::move(first), std::move(yellow))};
             m.makeTransparent = false;
             SetFrames(m, 2);
         },
         1,
         {0, 0, 4, 3},
         4,
         3,
         {{0, 0, clYellow, false, 255}, {3, 2, clYellow, false, 255}}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per case keeps one case's settings and source from leaking into the next.
        ImportModel model;
        c.prepare(model);
        EXPECT_EQ(model.Kind(), c.kind);
        if (c.entry >= 0)
            model.SelectEntry(c.entry);
        // Every prepared picture is 4 x 3, so SelectAll must set the edits to right 4 and bottom 3
        // before the case's own edits replace them.
        model.SelectAll();
        EXPECT_EQ(model.selectionEdits.right, 4);
        EXPECT_EQ(model.selectionEdits.bottom, 3);
        // Rect fields run left, top, right, bottom. In the past-the-edge case, {6,4,2,1} is stored
        // as x 2..6 and y 1..4, a 4 x 3 cut. Its (1,1) is picture (3,2), blue; its (0,0) is
        // picture (2,1), red; its (2,2) is (4,3), outside the picture and so lime.
        model.selectionEdits = c.edits;
        // StoreSelection commits the edited rectangle; SelectionWidth, SelectionHeight and every
        // cut below are derived from what it stored.
        model.StoreSelection();
        ASSERT_EQ(model.SelectionWidth(), c.cutWidth);
        ASSERT_EQ(model.SelectionHeight(), c.cutHeight);
        const Bitmap cut = model.CutSelection();
        ASSERT_EQ(cut.Width(), c.cutWidth);
        ASSERT_EQ(cut.Height(), c.cutHeight);
        // Mask and alpha are computed from the cut already taken, so they must line up pixel for
        // pixel with it.
        const Bitmap mask = model.CutMask(cut);
        const Bitmap alpha = model.CutAlpha(cut);
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(testing::Message() << "at " << e.x << "," << e.y);
            // RgbOnly drops the top byte, so cuts that carry alpha still compare equal to plain
            // TColor values.
            EXPECT_EQ(RgbOnly(cut.Pixel(e.x, e.y)), e.color);
            EXPECT_EQ(mask.Raw(e.x, e.y), e.masked ? 1u : 0u);
            EXPECT_EQ(RedOf(alpha.Pixel(e.x, e.y)), e.alpha);
        }
        // The whole selection taken gives the same pixels as the cut.
        const Bitmap taken = model.TakeSelection();
        ASSERT_EQ(taken.Width(), cut.Width());
        // Comparing the whole pixel buffer, not just spot pixels, shows that TakeSelection and
        // CutSelection render identically.
        EXPECT_EQ(taken.Pixels(), cut.Pixels());
    }
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any later read of the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Declared here so the defaults test can build a GIF; the definition follows the GIF tests further
// down.
std::vector<std::uint8_t> GifOnScreen(int width, int height, int frames);

// What the tab starts with for each kind of file: the source, the list, the transparency
// settings and the colour format the frame is built in, the whole picture selected.
TEST(ImportModel, EachKindOfFileIsPreparedWithItsDefaults)
{
    test::TemporaryFolder folder;
    // A 32-bit BMP whose top byte is 0xFF on every pixel: alpha is stored but fully opaque. The
    // case still expects keepAlpha on for it.
    Bitmap picture32(4, 3, pf32bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture32.SetRaw(x, y, PictureColor(x, y) | 0xFF000000u);
    WriteBytes(folder.File("p24.bmp"), EncodeBmp(Picture24()));
    WriteBytes(folder.File("p32.bmp"), EncodeBmp(picture32));
    Bitmap32 opaque(4, 3, MakeColor32(255, 1, 2, 3));
    // The second argument is the key colour written into the PNG: none for opaque.png, fuchsia for
    // keyed.png, whose corner pixel is fuchsia.
    WriteBytes(folder.File("opaque.png"), EncodePngRgb(opaque, std::nullopt));
    Bitmap32 keyed = opaque;
    keyed.SetPixel(0, 0, Color32Of(clFuchsia, 255));
    WriteBytes(folder.File("keyed.png"), EncodePngRgb(keyed, clFuchsia));
    WriteBytes(folder.File("alpha.png"), EncodePngRgba(Picture32()));
    // A JPEG is expected to load as SourceKind::Picture, like a BMP, with a single entry.
    WriteBytes(folder.File("photo.jpg"), EncodeJpeg(Picture24(), 95));
    WriteBytes(folder.File("two.gif"), GifOnScreen(4, 3, 2));
    // Alpha 200 on every pixel is partial alpha. A 32-bit document keeps it, while a 24-bit one
    // falls back to keying.
    auto icon = test::MakeFrame(pf32bit, 4, 3,
                                [](int x, int y) { return Color32Of(PictureColor(x, y), 200); });
    icon->SaveToFile(folder.File("i32.ico"));
    // A cursor file is an icon file of type 2.
    test::MakeFrame(pf24bit, 4, 3, [](int x, int y) {
        return Opaque(PictureColor(x, y));
    })->SaveToFile(folder.File("c24.cur"));
    std::vector<std::uint8_t> cur = test::Slurp(folder.File("c24.cur"));
    // Byte 2 is the low byte of the directory's type field, the same byte that SniffContent reads
    // to tell a cursor directory from an icon directory.
    cur[2] = 2;
    WriteBytes(folder.File("c24.cur"), cur);
    // Two single-colour steps, red then blue, so the ANI case must list two entries.
    test::DocumentOf(test::MakeFrame(pf24bit, 4, 3, [](int, int) { return Opaque(clRed); }),
                     test::MakeFrame(pf24bit, 4, 3, [](int, int) { return Opaque(clBlue); }))
        ->SaveToFile(folder.File("two.ani"));

    using Entries = std::vector<std::string>;
    const Entries one = {"Frame 1"}, two = {"Frame 1", "Frame 2"};
    // document is the pixel format of the document imported into; target, the flags, the entries
    // and the optional key are what PrepareImportSource must set up for it.
    const struct
    {
        const char* file;
        PixelFormat document;
        SourceKind kind;
        PixelFormat target;
        bool makeTransparent, keepAlpha, keepAlphaEnabled, listEnabled;
        Entries entries;
        std::optional<TColor> transparency;
    } cases[] = {
        {"p24.bmp", pf24bit, SourceKind::Picture, pf24bit, false, false, false, false, one, {}},
        {"p32.bmp", pf32bit, SourceKind::Picture, pf32bit, false, true, true, false, one, {}},
        {"opaque.png", pf24bit, SourceKind::Png, pf24bit, false, false, false, false, one, {}},
        {"keyed.png", pf24bit, SourceKind::Png, pf24bit, true, false, false, false, one, clFuchsia},
        // Partial alpha makes a true-colour document's frame 32 bits; a paletted one keys.
        {"alpha.png", pf24bit, SourceKind::Png, pf32bit, false, true, true, false, one, {}},
        {"alpha.png", pf8bit, SourceKind::Png, pf8bit, true, false, false, false, one, {}},
        {"photo.jpg", pf24bit, SourceKind::Picture, pf24bit, false, false, false, false, one, {}},
        {"two.gif", pf8bit, SourceKind::Gif, pf8bit, false, false, false, true, two, {}},
        {"i32.ico", pf32bit, SourceKind::Icon, pf32bit, false, true, true, true, {"4x3x32"}, {}},
        {"i32.ico", pf24bit, SourceKind::Icon, pf24bit, true, false, false, true, {"4x3x32"}, {}},
        {"c24.cur", pf24bit, SourceKind::Cursor, pf24bit, true, false, false, true, {"4x3x24"}, {}},
        {"two.ani", pf24bit, SourceKind::Ani, pf24bit, true, false, false, true, two, clFuchsia},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " into " + std::to_string(BitsPerPixel(c.document)) +
                     " bits");
        ImportModel model;
        try {
            // Failure to prepare a case is reported by throwing Error, caught below.
            PrepareImportSource(model, folder.File(c.file), c.document, 3);
        }
        catch (const Error& e) {
            ADD_FAILURE() << e.what();
            // Moves on to the next case, so that no checks run on a half-prepared model.
            continue;
        }
        // The caption names the file alone, not the temporary folder's full path that was passed
        // in.
        EXPECT_EQ(model.caption, std::string("Import frame from \"") + c.file + "\"");
        EXPECT_EQ(model.Kind(), c.kind);
        EXPECT_EQ(model.targetFormat, c.target);
        EXPECT_EQ(model.makeTransparent, c.makeTransparent);
        EXPECT_EQ(model.keepAlpha, c.keepAlpha);
        EXPECT_EQ(model.keepAlphaEnabled, c.keepAlphaEnabled);
        EXPECT_EQ(model.listEnabled, c.listEnabled);
        EXPECT_EQ(model.entries, c.entries);
        // Only cases that name a key check it, since the others expect none in particular.
        if (c.transparency) {
            EXPECT_EQ(model.transparencyColor, *c.transparency);
        }
        EXPECT_EQ(model.workImage.Width(), 4);
        EXPECT_EQ(model.workImage.Height(), 3);
        EXPECT_EQ(model.selectionEdits.left, 0);
        EXPECT_EQ(model.selectionEdits.top, 0);
        EXPECT_EQ(model.selectionEdits.right, 4);
        EXPECT_EQ(model.selectionEdits.bottom, 3);
        // Ties the rendered format to the setting: workImage is 32-bit exactly when alpha is kept.
        EXPECT_EQ(model.workImage.Format() == pf32bit, c.keepAlpha);
    }
}

// An AVI clip lists one entry per frame and renders the chosen one; nothing is keyed.
TEST(ImportModel, AviClipsListTheirFrames)
{
    // std::system returns nonzero when the shell cannot run ffmpeg, and the test then skips
    // instead of failing.
    if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the ffmpeg program is not installed";
    test::TemporaryFolder folder;
    const std::string clip = folder.File("clip.avi");
    // Generates three 4 x 4 blue frames at 10 per second as raw BGR video. The path is
    // single-quoted for the shell, and a nonzero exit stops the test.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i color=blue:s=4x4:r=10 -frames:v 3 "
                           "-c:v rawvideo -pix_fmt bgr24 '" +
                           clip + "'")
                              .c_str()),
              0);
    ImportModel model;
    PrepareImportSource(model, clip, pf24bit, 3);
    EXPECT_EQ(model.Kind(), SourceKind::Avi);
    EXPECT_EQ(model.entries, (std::vector<std::string>{"Frame 1", "Frame 2", "Frame 3"}));
    EXPECT_FALSE(model.makeTransparent);
    EXPECT_FALSE(model.keepAlphaEnabled);
    // Index 2 is the third frame. No SelectAll is called, yet the 4 x 4 cut checked below shows
    // that the stored selection already covers the whole frame.
    model.SelectEntry(2);
    model.StoreSelection();
    const Bitmap cut = model.CutSelection();
    ASSERT_EQ(cut.Width(), 4);
    ASSERT_EQ(cut.Height(), 4);
    EXPECT_GE(BlueOf(cut.Pixel(3, 2)), 250); // through the clip's YUV, blue stays nearly blue
    // Thresholds of 250 and 5, not exact values, allow for rounding in the colour conversion.
    EXPECT_LE(RedOf(cut.Pixel(3, 2)), 5);
    EXPECT_EQ(model.CutMask(cut).Raw(3, 2), 0u);
    EXPECT_EQ(RedOf(model.CutAlpha(cut).Pixel(3, 2)), 255);
}

// Showing an image of an icon file draws it with the tab's key and leaves the file as it was:
// the same current image, its own key.
TEST(ImportModel, ShowingAnImageLeavesTheSourceFileAsItWas)
{
    // The first image's own key is blue, so (3,2) must be drawn in the tab's yellow instead.
    IconSource icon{NewFrame(4, 3, pf24bit)};
    Bitmap picture = Picture24();
    picture.SetTransparentColor(clBlue);
    icon.file->Assign(picture);
    // The added 2 x 2 image has all its pixels hidden, so its (1,1) shows the tab's yellow.
    icon.file->AddImage(NewFrame(2, 2, pf24bit)->Images()[0]); // all hidden
    icon.file->TransparentColor = clLime;
    // Taken before the move: moving the IconSource moves only its unique_ptr, so this reference
    // still names the same TKExIcon.
    const TKExIcon& file = *icon.file;
    ImportModel model;
    model.source = std::move(icon);
    model.makeTransparent = true;
    model.transparencyColor = clYellow;
    model.SetFrameEntries(2);

    model.SelectEntry(1);
    ASSERT_EQ(model.workImage.Width(), 2);
    EXPECT_EQ(model.workImage.Pixel(1, 1), clYellow);
    model.SelectEntry(0);
    ASSERT_EQ(model.workImage.Width(), 4);
    EXPECT_EQ(model.workImage.Pixel(3, 2), clYellow);
    EXPECT_EQ(model.workImage.Pixel(1, 1), clRed);
    // The model's drawing with yellow must not overwrite the file's own lime key.
    EXPECT_EQ(file.TransparentColor, clLime);
    model.SelectEntry(1);
    // Selecting image 1 renders it without leaving the file's current image switched away from 0.
    EXPECT_EQ(file.ImageIndex(), 0);
}

// Settings change the rendering at once, as the tab's check boxes do.
TEST(ImportModel, SettingsRenderTheEntryAgain)
{
    ImportModel model;
    PngSource png;
    png.picture.colorType = kPngRgba;
    png.picture.pixels = Picture32();
    model.source = std::move(png);
    // keepAlpha is not enabled, so the clear corner (0,0) renders in whatever transparency colour
    // is set.
    model.keepAlphaEnabled = false;
    model.SetFrameEntries(1);
    model.SelectEntry(0);
    // Each SetTransparencyColor call renders the entry again, so workImage follows the colour at
    // once, black and then white.
    model.SetTransparencyColor(clBlack);
    EXPECT_EQ(model.workImage.Pixel(0, 0), clBlack);
    model.SetTransparencyColor(clWhite);
    EXPECT_EQ(model.workImage.Pixel(0, 0), clWhite);
    model.SetKeepAlpha(true); // not enabled: stays off
    EXPECT_FALSE(model.keepAlpha);
    model.keepAlphaEnabled = true;
    // Once enabled, keeping alpha re-renders as 32-bit, and (3,2) keeps its 128.
    model.SetKeepAlpha(true);
    EXPECT_EQ(model.workImage.Format(), pf32bit);
    EXPECT_EQ(model.workImage.Alpha(3, 2), 128);
}

// Going back and forth through a GIF's entries shows the same composed frames.
TEST(ImportModel, GifEntriesComposeTheSameInAnyOrder)
{
    ImportModel model;
    GifSource gif;
    gif.animation = std::make_unique<GifAnimation>(TwoFrameGif());
    model.source = std::move(gif);
    model.SetFrameEntries(2);
    model.SelectEntry(1);
    // A copy of the composed second frame, to compare against after moving away and back.
    const Bitmap second = model.workImage;
    model.SelectEntry(0);
    EXPECT_EQ(model.workImage.Pixel(1, 0), clRed);
    model.SelectEntry(1);
    // Equal buffers show that entry 1 is composed from frame 1 again each time, not painted over
    // whatever was last shown.
    EXPECT_EQ(model.workImage.Pixels(), second.Pixels());
    EXPECT_EQ(model.workImage.Pixel(1, 0), clLime);
}

void PutU16(std::vector<std::uint8_t>& b, int v)
{
    // Low byte first, as a GIF's 16-bit fields are stored: 8192 gives 0x00, 0x20, and 65535 gives
    // 0xFF, 0xFF.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A GIF of `frames` one-pixel images on a screen of the size given.
std::vector<std::uint8_t> GifOnScreen(int width, int height, int frames)
{
    std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    // The stated screen size is what the hostile cases inflate; each image in the file stays one
    // pixel.
    PutU16(gif, width);
    PutU16(gif, height);
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    for (int i = 0; i < frames; ++i) {
        gif.push_back(',');
        // Left, top, width, height: each image is 1 x 1 at x = i % 64, row 0. Left stays below 64,
        // which is inside the 8192 screen but past the 4-wide screen once i reaches 4.
        for (int v : {i % 64, 0, 1, 1})
            PutU16(gif, v);
        gif.insert(gif.end(), {0, 2, 2, 0x4C, 0x01, 0});
    }
    // The trailer byte ends the file after the last image.
    gif.push_back(';');
    return gif;
}

// Each file claims a picture far beyond the limit, or far beyond its bytes: the import and the
// conversion refuse it with a message, and no request above 64 MB is made on the way.
TEST(HostileImports, HugeClaimsAreRefusedWithAMessage)
{
    test::TemporaryFolder folder;
    std::vector<std::uint8_t> bmp = EncodeBmp(Bitmap(1, 1, pf24bit));
    // Cut to 54 bytes, so the header stays but no pixel bytes follow.
    bmp.resize(54);
    for (int i = 0; i < 4; ++i) {
        // Offsets 18 and 22 of the BMP header hold width and height; both become 8192, stored
        // little-endian, far beyond the bytes that follow.
        bmp[18 + i] = static_cast<std::uint8_t>(8192 >> (8 * i));
        bmp[22 + i] = static_cast<std::uint8_t>(8192 >> (8 * i));
    }
    // 65535 per side exceeds 16384, and 65535 * 65535 is about 4.29 billion, above 67108864
    // pixels.
    const std::string screen = "the picture is 65535 x 65535 pixels, more than the limit of 16384 "
                               "pixels a side and 67108864 pixels in all";
    const struct
    {
        const char* file;
        std::vector<std::uint8_t> bytes;
        bool convert;
        std::string message;
    } cases[] = {
        {"screen.gif", GifOnScreen(65535, 65535, 1), false,
         "The GIF file cannot be read: " + screen},
        {"screen.gif", GifOnScreen(65535, 65535, 1), true,
         "The GIF file cannot be read: " + screen},
        // Within the picture limit, but 200 frames of the screen are not.
        {"frames.gif", GifOnScreen(8192, 8192, 200), true,
         "\"frames.gif\" cannot be converted: 200 frames of 8192 x 8192 pixels are more than the "
         "limit of 268435456 pixels in all."},
        {"header.bmp", bmp, false, "Invalid Bitmap"},
        {"header.bmp", bmp, true, "Invalid Bitmap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.convert ? " converted" : " imported"));
        const std::string path = folder.File(c.file);
        WriteBytes(path, c.bytes);
        // 64u << 20 is 67108864 bytes; the probe records whether any single request exceeds it.
        test::AllocationProbe probe(64u << 20);
        try {
            if (c.convert) {
                if (std::string(c.file).ends_with(".gif"))
                    ConvertAnimatedGif(path, {});
                else
                    ConvertBitmapStrip(path, {});
            } else {
                ImportModel model;
                PrepareImportSource(model, path, pf24bit, 32);
            }
            // Reached only if nothing threw, which means the huge claim was accepted.
            ADD_FAILURE() << "accepted";
        }
        catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        catch (const std::bad_alloc&) {
            ADD_FAILURE() << "ran out of memory instead of refusing";
        }
        // Checked even when the message was right, since a refusal that came after a huge
        // allocation still fails.
        EXPECT_FALSE(probe.CapHit()) << "largest request " << probe.Largest();
    }
}

// A large picture accepted for import costs a few bytes a pixel at its peak: decoded once,
// rendered once, cut without another copy and fitted from there.
TEST(HostileImports, ALargePictureCostsAFewBytesAPixel)
{
    test::TemporaryFolder folder;
    // 1600 x 1200 is 1920000 pixels, so the 12.5 bytes-a-pixel bound below is 24000000 bytes.
    const int width = 1600, height = 1200;
    Bitmap32 picture(width, height, MakeColor32(255, 30, 60, 90));
    for (int x = 0; x < width; ++x)
        picture.SetPixel(x, x % height, MakeColor32(x % 2 ? 0 : 128, 200, 10, 10));
    const std::string path = folder.File("large.png");
    WriteBytes(path, EncodePngRgba(picture));
    const double pixels = double(width) * height;
    for (PixelFormat format : {pf24bit, pf32bit, pf8bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        // No cap here: only the peak total of live allocations matters.
        test::AllocationProbe probe;
        ImportModel model;
        PrepareImportSource(model, path, format, 32);
        ResizeSetting resize{false, ResizeOption::Stretch};
        // Builds the frame at 32 x 32 from the prepared model, so the peak covers decode, render,
        // cut and fit together.
        const auto frame = BuildImportedFrame(model, 32, 32, resize, {});
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetWidth(), 32);
        // Three pictures of 4 bytes a pixel at once: the cut, its alpha or mask, its colours.
        EXPECT_LT(probe.PeakBytes() / pixels, 12.5);
    }
}

} // namespace
} // namespace quillaby
