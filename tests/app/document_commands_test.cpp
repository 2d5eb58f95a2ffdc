/*
 * Tests the session's whole-document commands and the detection and warnings around opening files.
 * A failing command must leave undo and redo untouched, and each successful command must write the
 * editing copy's properties into the document and undo in one step. Soft alpha edges must become
 * fully opaque or fully transparent pixels of their own colour in frames without alpha. A file's
 * kind must be recognised by its content before its name, and load warnings must be worded and
 * shown on open. The CommandsTest fixture writes inputs into a temporary folder, with Strip making
 * 24-bit BMP gradients, and every case shares one DocumentSession.
 */
#include "app/document_commands.h"
#include "app/frame_editor.h"
#include "app/load_warnings.h"

#include "imaging/frame_access.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/png_codec.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

class CommandsTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Red follows x and green follows y. A width three times the height makes a strip that the
    // session opens as three square steps, as with 96 x 32.
    std::string Strip(const std::string& name, int width, int height) const
    {
        Bitmap strip(width, height, pf24bit);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                strip.SetPixel(x, y, MakeColor(x * 2, y * 6, 200));
        const auto bytes = EncodeBmp(strip);
        Write(name, std::string(bytes.begin(), bytes.end()));
        return Path(name);
    }

    test::TemporaryFolder m_dir;
    DefaultPrompts prompts;
    DocumentSession session{prompts};
};

// After Undo, a command that fails must leave both history lists as they were.
TEST_F(CommandsTest, AFailedCommandKeepsTheRedoList)
{
    // This is a RIFF header with the ACON form but no chunks: detected as an animated cursor, then
    // refused by its reader.
    Write("broken.ani", "RIFF\x04\0\0\0ACON");
    const std::string square = Strip("square.bmp", 32, 32);
    const struct
    {
        const char* name;
        std::function<void()> command; // fails by raising
    } cases[] = {
        {"open a broken .ani",
         [&] { EXPECT_THROW(session.OpenNamedFile(Path("broken.ani")), Error); }},
        {"open a bitmap that is no strip",
         [&] { EXPECT_THROW(session.OpenNamedFile(square), Error); }},
        {"operate on a missing step",
         [&] {
             // Step 7 lies beyond the new cursor's steps, so the operation raises InvalidChoice.
             EXPECT_THROW(ApplyOperation(session, {FrameOperationKind::VerticalFlip, {7}, {}}),
                          InvalidChoice);
         }},
        {"import a missing picture",
         [&] {
             EXPECT_THROW(AppendPicture(session, {Path("missing.png"), {}, {}}), Error);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds the same history: a flip, then a size change that is undone, so the
        // size change waits in the redo list when the failing command runs.
        session.NewCursor();
        ApplyOperation(session, {FrameOperationKind::HorizontalFlip, {}, {}});
        ChangeCursorSize(session, FrameSizeOptions{});
        session.Undo();
        ASSERT_TRUE(session.CanRedo());
        const std::string undoLabel = session.UndoLabel();
        // The bytes from before the failing command, to prove that it changed nothing.
        const auto stream = session.DocumentBytes();
        c.command();
        EXPECT_EQ(session.RedoLabel(), texts::kModifyCursorSize);
        EXPECT_EQ(session.UndoLabel(), undoLabel);
        EXPECT_EQ(session.DocumentBytes(), stream);
        session.Redo();
        // Redo still works after the failure and reapplies the waiting size change.
        EXPECT_EQ(session.Document().StepFrame(0).GetWidth(), 32);
    }
}

TEST_F(CommandsTest, WholeDocumentCommandsWriteTheEditingCopyAndMakeOneUndoStep)
{
    ASSERT_TRUE(session.OpenNamedFile(Strip("strip.bmp", 96, 32)));
    // The editing copy holds fractional hotspots, and Properties rounds them: 4.6 to 5, 7.2 to 7.
    session.editing.title = "Edited";
    session.editing.author = "Me";
    session.editing.hotspotX = 4.6;
    session.editing.hotspotY = 7.2;
    const DocumentProperties expected{"Edited", "Me", 5, 7};
    EXPECT_EQ(session.editing.Properties(), expected);

    ColorDepthOptions depth;
    depth.format = pf8bit;
    FrameSizeOptions size;
    size.size = FrameSizeChoice::Size16x16;
    // A 40 x 20 picture is stretched to the steps' 32-pixel width and becomes a fourth step.
    ImportPictureOptions picture{Strip("picture.bmp", 40, 20), {}, ResizeOption::Stretch};
    const struct
    {
        std::string label;
        std::function<void()> command;
        PixelFormat format;
        int width;
        int steps;
    } cases[] = {
        {texts::kModifyColorDepth, [&] { ChangeColorDepth(session, depth); }, pf8bit, 32, 3},
        {texts::kModifyCursorSize, [&] { ChangeCursorSize(session, size); }, pf24bit, 16, 3},
        {"Rotate left",
         [&] {
             // Steps 0 and 2 are square, so rotating them leaves their width at 32.
             ApplyOperation(session, {FrameOperationKind::RotateLeft, {0, 2}, {}});
         },
         pf24bit, 32, 3},
        {texts::kImportPicture, [&] { AppendPicture(session, picture); }, pf24bit, 32, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto before = session.DocumentBytes();
        c.command();
        const TKAniCur& doc = session.Document();
        // Each command writes the editing copy into the document, so the title, author and rounded
        // hotspot must be found there.
        EXPECT_EQ(DocumentProperties::Of(doc), expected);
        EXPECT_EQ(doc.StepCount(), c.steps);
        EXPECT_EQ(doc.StepFrame(0).GetPixelFormat(), c.format);
        EXPECT_EQ(doc.StepFrame(c.steps - 1).GetWidth(), c.width);
        // The label proves the command made exactly one undo step, and a single Undo restores the
        // exact bytes.
        EXPECT_EQ(session.UndoLabel(), c.label);
        session.Undo();
        EXPECT_EQ(session.DocumentBytes(), before);
        // Undo brings the editing copy back too, fractions included.
        EXPECT_EQ(session.editing.hotspotX, 4.6);
    }
}

// Where alpha meets a format without it, a pixel keeps its own colour from one half on and is
// transparent below: the key colour never shows, after a depth change, an import or a paste.
// Where alpha meets a format without it, a pixel keeps its own colour from one half on and is
// transparent below: the key colour never shows, after a depth change, an import or a paste.
TEST_F(CommandsTest, SoftEdgesShowTheirOwnColourOrNothingInFramesWithoutAlpha)
{
    // Red over blue, fading out to the right through the threshold; the right half transparent.
    const int alphas[] = {255, 255, 200, 160, 129, 128, 127, 100, 60, 20, 1, 0, 0, 0, 0, 0};
    // The top half is red and the bottom half blue. Columns take alpha from sixteen bands, two
    // columns wide at side 32 and four at side 64. Six bands (255 down to 128) reach the opacity
    // threshold.
    auto soft = [&alphas](int side) {
        Bitmap32 picture(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                picture.SetPixel(x, y,
                                 Color32Of(y < side / 2 ? clRed : clBlue, alphas[x * 16 / side]));
        return picture;
    };
    for (const int side : {32, 64}) {
        const auto png = EncodePngRgba(soft(side));
        Write("soft" + std::to_string(side) + ".png", std::string(png.begin(), png.end()));
    }

    enum class Way
    {
        Depth,
        Import,
        Paste
    };
    const struct
    {
        const char* name;
        Way way;
        PixelFormat format;
        int side; // of the picture; the cursor is 32 x 32
    } cases[] = {
        {"32 to 8 bits", Way::Depth, pf8bit, 32},
        {"32 to 4 bits", Way::Depth, pf4bit, 32},
        {"32 to 24 bits", Way::Depth, pf24bit, 32},
        {"PNG into 8 bits", Way::Import, pf8bit, 32},
        {"PNG into 4 bits", Way::Import, pf4bit, 32},
        {"larger PNG into 8 bits", Way::Import, pf8bit, 64},
        {"larger PNG into 4 bits", Way::Import, pf4bit, 64},
        {"pasted into 8 bits", Way::Paste, pf8bit, 32},
        {"larger picture pasted into 4 bits", Way::Paste, pf4bit, 64},
    };
    const Bitmap32 source = soft(32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKAniCur document;
        std::unique_ptr<TKExIcon> frame;
        if (c.way == Way::Depth) {
            // Depth cases start from a 32-bit frame holding the soft picture and convert it down
            // with shadow off.
            frame = NewFrame(32, 32, pf32bit);
            frame->FromBitmap32(source);
        } else {
            // Import and Paste cases start from an all-white frame. Any visible white in the
            // result would fail the green check below.
            frame =
                test::MakeFrame(c.format, 32, 32, [](int, int) { return test::Opaque(clWhite); });
        }
        frame->Rate = 10;
        document.AddFrame(std::move(frame));
        document.Pack(0, 0);
        // The built document replaces the shared session's content, so each case starts from its
        // own one-step cursor.
        session.ReplaceDocument(document, "start");

        std::unique_ptr<TKExIcon> pasted;
        if (c.way == Way::Depth) {
            ColorDepthOptions depth;
            depth.format = c.format;
            depth.shadow = false;
            ChangeColorDepth(session, depth);
        } else if (c.way == Way::Import) {
            const std::string png = Path("soft" + std::to_string(c.side) + ".png");
            AppendPicture(session, {png, {}, ResizeOption::Stretch});
        } else {
            test::RecordingPrompts clipboard;
            clipboard.clipboard = soft(c.side);
            ProgramOptions options;
            // The paste runs through a FrameEditor whose prompts supply the clipboard picture. Its
            // result is the frame taken from the editor, not a session step.
            FrameEditor editor(clipboard, options);
            editor.SetFrame(session.Document().StepFrame(0));
            ASSERT_TRUE(editor.Paste());
            pasted = editor.TakeFrame();
        }
        const TKAniCur& changed = session.Document();
        // Import appends, so its result is the last step. For a depth change the last step is the
        // only one.
        const TKExIcon& result = pasted ? *pasted : changed.StepFrame(changed.StepCount() - 1);
        ASSERT_EQ(result.GetPixelFormat(), c.format);
        const Bitmap32 shown = VisibleArgb(result);
        int visible = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Color32 got = shown.Pixel(x, y);
                if (AlphaOf32(got) != 0) {
                    ++visible;
                    // Red, blue or a mix of the two where they meet; the key would add to both.
                    const TColor rgb = ColorOf32(got);
                    ASSERT_EQ(GreenOf(rgb), 0) << x << "," << y;
                    // A mix of pure red and blue adds up to about 255, and the bound of 257 allows
                    // a margin of 2.
                    ASSERT_LE(RedOf(rgb) + BlueOf(rgb), 257) << x << "," << y;
                }
                // The exact per-pixel checks need the picture at the frame's own size. The scaled
                // 64 cases get only the colour checks.
                if (c.side != 32)
                    continue;
                const Color32 want = source.Pixel(x, y);
                // Alpha 128 and above becomes 255, and below it becomes 0. At side 32, columns 10
                // and 11 (alpha 128) are opaque and columns 12 and 13 (127) are transparent.
                ASSERT_EQ(AlphaOf32(got), AlphaOf32(want) >= 128 ? 255 : 0) << x << "," << y;
                if (AlphaOf32(got) != 0)
                    ASSERT_EQ(ColorOf32(got), ColorOf32(want)) << x << "," << y;
            }
        // At side 32, six bands of two columns are visible: 12 columns x 32 rows = 384 pixels,
        // between the bounds of 256 and 512.
        EXPECT_GT(visible, 32 * 8);
        EXPECT_LT(visible, 32 * 16);
    }
}

TEST_F(CommandsTest, FilesAreKnownByTheirContentBeforeTheirName)
{
    // The length of 8 is given explicitly because the header contains zero bytes that would end a
    // C string.
    const std::string riff = std::string("RIFF\x10\0\0\0", 8);
    const struct
    {
        std::string name;
        std::string bytes;
        FileKind kind;
    } cases[] = {
        {"cursor.ani", riff + "ACON", FileKind::AnimatedCursor},
        {"cursor.cur", riff + "ACON", FileKind::AnimatedCursor},
        {"picture.ani", "GIF89a....", FileKind::AnimatedGif},
        {"clip.ani", riff + "AVI LIST", FileKind::AviClip},
        {"strip.ani", "BM......", FileKind::BitmapStrip},
        {"broken.ani", "RIFX", FileKind::AnimatedCursor}, // its reader names the fault
        {"frames.qbd", "[General]", FileKind::Disassembly},
        {"notes.txt", "hello", FileKind::Unknown},
        {"left_ptr", "Xcur....", FileKind::Xcursor}, // no extension: the content tells
        {"wait.ani", "Xcur", FileKind::Xcursor},
        {"arrow.ani", std::string("\0\0\2\0\1\0", 6), FileKind::IconFile},
        {"app.ico", "", FileKind::IconFile}, // nothing to tell: its reader names the fault
        {"ARROW.CUR", "????", FileKind::IconFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        // Each name's bytes are written to that file. A misleading extension, such as GIF bytes in
        // picture.ani, must not override the content.
        EXPECT_EQ(DetectFileKind(Path(c.name)), c.kind);
    }
    // A missing file has no content to read, so its .gif extension decides.
    EXPECT_EQ(DetectFileKind(Path("absent.gif")), FileKind::AnimatedGif);
}

TEST(LoadWarnings, NameTheFramesInFewLinesAndNotTheSizesEveryFrameKeeps)
{
    const ImageSize s32{32, 32}, s48{48, 48}, s64{64, 64};
    const struct
    {
        AniLoadReport report;
        std::vector<std::string> expected;
    } cases[] = {
        {{{{s32}, {s32, s48, s64}}, {}, {}}, {}},
        {{{{s32}, {s32}, {s32}}, {2}, {}}, {"frame 2 could not be read and shows the error frame"}},
        {{{}, {5, 2}, {}}, {"frames 2 and 5 could not be read and show the error frame"}},
        {{{{s32, s48}}, {}, {{0, 1}, {1, 2}, {2, 1}}},
         {"frames 0 and 2 each lost 1 image that could not be read",
          "frame 1 lost 2 images that could not be read"}},
    };
    // Unreadable frames are listed in ascending order whatever their order in the report (5, 2
    // becomes "2 and 5"). Frames that lost the same number of images share one line. Frames
    // keeping different sets of sizes, as in the first case, give no warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.empty() ? "nothing lost" : c.expected.front());
        EXPECT_EQ(LoadWarnings(c.report), c.expected);
    }
}

TEST(LoadWarnings, TheSessionKeepsThemAndShowsThemOnOpen)
{
    // A frame whose second image cannot be read keeps its first.
    test::TemporaryFolder dir;
    auto frame = test::SampleFrame(pf32bit);
    auto broken = std::make_shared<TKExIconImage>(frame->Image());
    // Sixty bytes of 0x11 replace the copied image's data so that it cannot be read, while the
    // frame's first image stays intact.
    broken->Data = std::vector<std::uint8_t>(60, 0x11);
    frame->AddImage(broken);
    frame->CursorMode = true;
    TKAniCur doc;
    doc.AddFrame(std::move(frame));
    doc.Pack(std::nullopt);
    const std::string path = (dir / "broken.ani").string();
    // The document is saved to disk so that OpenNamedFile reads it through the ordinary loader.
    doc.SaveToFile(path);

    test::RecordingPrompts prompts;
    DocumentSession session(prompts);
    ASSERT_TRUE(session.OpenNamedFile(path));
    const std::string text = "frame 0 lost 1 image that could not be read";
    // The session keeps the warning and also reports it as exactly one status message, carrying
    // the flag true.
    EXPECT_EQ(session.OpenWarnings(), std::vector<std::string>{text});
    ASSERT_EQ(prompts.statuses.size(), 1u);
    EXPECT_EQ(prompts.statuses[0], std::make_pair(text, true));
    // The unreadable image is dropped, leaving the frame with its first image only.
    EXPECT_EQ(session.Document().Frames[0]->ImageCount(), 1);
    // A document the program built itself has nothing to warn about.
    session.NewCursor();
    // NewCursor clears the warnings left by the previously opened file.
    EXPECT_TRUE(session.OpenWarnings().empty());
}

} // namespace
} // namespace quillaby
