// Cursors whose frames hold several sizes: each frame keeps its own hotspots through saves and
// frame commands until the Properties page's hotspot is changed, and every change of the whole
// document or of frames acts on every size as it would on a cursor of that size alone.
#include "app/cursor_test.h"
#include "app/document_session.h"
#include "app/frame_commands.h"
#include "app/frame_drawing.h"
#include "app/preview_player.h"
#include "app/sizes_row.h"

#include "imaging/color_depth.h"
#include "imaging/frame_access.h"
#include "imaging/frame_operations.h"
#include "imaging/frame_resize.h"
#include "platform/bmp_codec.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace quillaby {
namespace {

// Runs the work and returns the message of any std::exception it throws, or an empty string when
// nothing is thrown; other exception types pass through.
std::string ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    }
    catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Collects each image's hotspot in image order, so one comparison checks every size of a frame.
std::vector<Hotspot> Hotspots(const TKExIconCursor& frame)
{
    std::vector<Hotspot> hotspots;
    for (int i = 0; i < frame.ImageCount(); ++i)
        hotspots.push_back(frame.ImageHotspot(i));
    return hotspots;
}

// The 48-pixel hotspots are not the 32-pixel ones scaled (2 times 1.5 is 3, not 2), so tests can
// tell a frame's own hotspots from scaled ones.
class SeveralSizesSession : public ::testing::Test
{
protected:
    // Two frames of 32 and 48 pixels, each with hotspots of its own.
    void SetUp() override
    {
        TKAniCur doc;
        doc.AddFrame(test::SizedFrame(1, {32, 48}, pf32bit, {{1, 1}, {2, 2}}));
        doc.AddFrame(test::SizedFrame(2, {32, 48}, pf32bit, {{3, 3}, {5, 5}}));
        doc.Pack(std::nullopt);
        doc.SaveToFile(Path("two.ani"));
        // An ASSERT in SetUp stops the test when the file does not open.
        ASSERT_TRUE(session.OpenNamedFile(Path("two.ani")));
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Saves the session's document and reads it back into a fresh cursor, so tests check what
    // actually reaches the file.
    std::unique_ptr<TKAniCur> SavedAndRead()
    {
        session.SaveAnimatedCursor(Path("saved.ani"));
        auto back = std::make_unique<TKAniCur>();
        back->LoadFromFile(Path("saved.ani"));
        return back;
    }

    test::TemporaryFolder m_dir;
    test::RecordingPrompts prompts;
    DocumentSession session{prompts};
};

TEST_F(SeveralSizesSession, FramesKeepTheirHotspotsThroughSavesAndFrameCommands)
{
    EXPECT_TRUE(session.OpenWarnings().empty());
    auto back = SavedAndRead();
    ASSERT_EQ(back->FrameCount(), 2);
    // Saving an unchanged document gives back the very bytes that were opened.
    EXPECT_EQ(test::Slurp(Path("saved.ani")), test::Slurp(Path("two.ani")));

    // Frames carry their hotspots; the Properties page shows the new first frame's.
    SwapFrames(session, 0, 1);
    EXPECT_EQ(Hotspots(*session.Document().Frames[0]), (std::vector<Hotspot>{{3, 3}, {5, 5}}));
    EXPECT_EQ(Hotspots(*session.Document().Frames[1]), (std::vector<Hotspot>{{1, 1}, {2, 2}}));
    // The Properties page follows the new first frame: its first image's hotspot x is 3.
    EXPECT_EQ(session.editing.hotspotX, 3);
    back = SavedAndRead();
    EXPECT_EQ(Hotspots(*back->Frames[0]), (std::vector<Hotspot>{{3, 3}, {5, 5}}));
    session.Undo();
    EXPECT_EQ(session.editing.hotspotX, 1);
    EXPECT_EQ(Hotspots(*session.Document().Frames[0]), (std::vector<Hotspot>{{1, 1}, {2, 2}}));
}

TEST_F(SeveralSizesSession, ThePropertiesHotspotSetsEveryFrameScaledPerSize)
{
    // Starts from the session's editing copy so only the hotspot differs from what is shown.
    EditingCopy typed = session.editing;
    typed.hotspotX = 4;
    typed.hotspotY = 9;
    session.EditProperties(typed);
    const auto back = SavedAndRead();
    ASSERT_EQ(back->FrameCount(), 2);
    // Both frames get (4,9) at 32 pixels and that point scaled by 48/32 at 48: 4 becomes 6 and 9
    // becomes 13.5, stored as 14.
    for (const auto& frame : back->Frames)
        EXPECT_EQ(Hotspots(*frame), (std::vector<Hotspot>{{4, 9}, {6, 14}}));

    // A frame command after the change applies it as well.
    typed.hotspotX = 0;
    typed.hotspotY = 0;
    session.EditProperties(typed);
    // After the hotspot is set to (0,0), the swap carries that hotspot into every image of both
    // frames.
    SwapFrames(session, 0, 1);
    for (const auto& frame : session.Document().Frames)
        EXPECT_EQ(Hotspots(*frame), (std::vector<Hotspot>{{0, 0}, {0, 0}}));
}

// The images of one frame as frames of their own, for comparing sizes one by one.
Bitmap32 Shown(const TKExIconCursor& frame, int image)
{
    // Decodes one image of a frame into visible ARGB, so sizes can be compared picture by picture.
    return VisibleArgb(*ImageOf(frame, image));
}

// A frame of the sizes given whose images are PNG, as several-size cursors store them.
std::unique_ptr<TKExIcon> PngFrame(int picture, const std::vector<int>& sides)
{
    // Each size's picture is first encoded as PNG.
    std::vector<std::vector<std::uint8_t>> pngs;
    for (int side : sides) {
        Bitmap32 argb;
        test::PictureFrame(picture, side, 10)->ToBitmap32(argb);
        pngs.push_back(EncodePngRgba(argb));
    }
    // Builds a cursor file by hand: a 6-byte header, then one 16-byte directory entry per image,
    // then the PNG data; for two sizes the header and directory take 6 + 32 = 38 bytes, so the
    // first PNG starts at offset 38.
    std::vector<std::uint8_t> file(6 + 16 * sides.size(), 0);
    // Type 2 in the header marks a cursor, and byte 4 is the low byte of the image count.
    file[2] = 2;
    file[4] = static_cast<std::uint8_t>(sides.size());
    std::uint32_t offset = static_cast<std::uint32_t>(file.size());
    for (std::size_t i = 0; i < sides.size(); ++i) {
        std::uint8_t* e = file.data() + 6 + 16 * i;
        e[0] = e[1] = static_cast<std::uint8_t>(sides[i]);
        // Bytes 8 to 11 of each entry hold the PNG's length and bytes 12 to 15 its offset, both
        // little-endian; the entry's hotspot bytes stay zero.
        for (int b = 0; b < 4; ++b) {
            e[8 + b] = static_cast<std::uint8_t>(pngs[i].size() >> (8 * b));
            e[12 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
        }
        // Each image starts where the previous one ends, e.g. 38 plus the first PNG's length for
        // the second.
        offset += static_cast<std::uint32_t>(pngs[i].size());
    }
    for (const auto& png : pngs)
        file.insert(file.end(), png.begin(), png.end());
    MemoryStream in(file);
    auto frame = std::make_unique<TKExIcon>();
    frame->LoadFrameFromStream(in);
    // The rate is set after loading, because the file itself carries none.
    frame->Rate = 10;
    return frame;
}

// Adds the frames in the order given, taking ownership of them, and packs the document.
std::unique_ptr<TKAniCur> Packed(std::vector<std::unique_ptr<TKExIcon>> frames)
{
    auto doc = std::make_unique<TKAniCur>();
    for (auto& frame : frames)
        doc->AddFrame(std::move(frame));
    doc->Pack(std::nullopt);
    return doc;
}

// For every stored format and every change, the two-size document is changed once; then, for each
// size, that size's images are taken out into a one-size document changed the same way, and size,
// pixel format and visible pixels must match.
TEST(SeveralSizesCommands, EachSizeChangesAsACursorOfThatSizeAloneWould)
{
    const std::vector<int> sides = {32, 48};
    // The same colour is passed to every change.
    const TColor key = MakeColor(1, 254, 3);
    using Change = std::function<std::unique_ptr<TKAniCur>(const TKAniCur&)>;
    // Applies a frame operation to both steps unless steps are given.
    const auto operation = [key](FrameOperationKind kind, std::set<int> steps = {0, 1}) {
        return Change([=](const TKAniCur& doc) {
            return ApplyFrameOperation(doc, DocumentProperties::Of(doc), steps, kind, {}, key);
        });
    };
    const auto depth = [key](PixelFormat format, bool shadow) {
        return Change([=](const TKAniCur& doc) {
            return ChangeDocumentColorDepth(doc, DocumentProperties::Of(doc),
                                            {format, shadow, false}, key);
        });
    };
    const struct
    {
        const char* what;
        Change change;
        std::vector<int> sidesAfter; // for one-size cursors of 32 and 48
    } changes[] = {
        {"horizontal flip", operation(FrameOperationKind::HorizontalFlip), sides},
        {"vertical flip of step 1", operation(FrameOperationKind::VerticalFlip, {1}), sides},
        {"rotate left", operation(FrameOperationKind::RotateLeft), sides},
        {"rotate right", operation(FrameOperationKind::RotateRight), sides},
        {"8 bits", depth(pf8bit, false), sides},
        {"1 bit", depth(pf1bit, false), sides},
        {"32 bits with shadow", depth(pf32bit, true), sides},
        {"resize 32 to 40, 48 by the same factor",
         [key](const TKAniCur& doc) {
             FrameSizeOptions options;
             options.size = FrameSizeChoice::Custom;
             options.customWidth = options.customHeight = 40;
             options.option = ResizeOption::Stretch;
             // A one-size cursor of 48 goes to 60 as the 48 of the two-size one does.
             if (doc.Sizes() == std::vector<ImageSize>{{48, 48}})
                 options.customWidth = options.customHeight = 60;
             return ChangeDocumentSize(doc, DocumentProperties::Of(doc), options, key);
         },
         {40, 60}},
    };
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<TKExIcon>(int picture)> frame;
    } formats[] = {
        {"1 bit", [&](int p) { return test::SizedFrame(p, sides, pf1bit); }},
        {"4 bits", [&](int p) { return test::SizedFrame(p, sides, pf4bit); }},
        {"8 bits", [&](int p) { return test::SizedFrame(p, sides, pf8bit); }},
        {"24 bits", [&](int p) { return test::SizedFrame(p, sides, pf24bit); }},
        {"32 bits", [&](int p) { return test::SizedFrame(p, sides, pf32bit); }},
        {"PNG", [&](int p) { return PngFrame(p, sides); }},
    };
    for (const auto& format : formats) {
        std::vector<std::unique_ptr<TKExIcon>> frames;
        frames.push_back(format.frame(1));
        frames.push_back(format.frame(2));
        const auto several = Packed(std::move(frames));
        for (const auto& change : changes) {
            SCOPED_TRACE(testing::Message() << format.name << ", " << change.what);
            const auto changed = change.change(*several);
            // Neither change adds nor drops steps.
            ASSERT_EQ(changed->StepCount(), 2);
            for (std::size_t size = 0; size < sides.size(); ++size) {
                std::vector<std::unique_ptr<TKExIcon>> alone;
                for (int step = 0; step < 2; ++step)
                    alone.push_back(ImageOf(several->StepFrame(step), static_cast<int>(size)));
                const auto one = change.change(*Packed(std::move(alone)));
                for (int step = 0; step < 2; ++step) {
                    const TKExIcon& frame = changed->StepFrame(step);
                    ASSERT_EQ(frame.ImageCount(), 2);
                    const int side = change.sidesAfter[size];
                    // The expected side comes from sidesAfter, e.g. the resize case turns the 48
                    // size into 60.
                    EXPECT_EQ(frame.SizeOf(static_cast<int>(size)), (ImageSize{side, side}));
                    EXPECT_EQ(frame.Images()[size]->PixelFormat,
                              one->StepFrame(step).GetPixelFormat());
                    EXPECT_TRUE(Shown(frame, static_cast<int>(size)).Pixels() ==
                                Shown(one->StepFrame(step), 0).Pixels())
                        << "size " << side << ", step " << step;
                }
            }
        }
    }
}

TEST_F(SeveralSizesSession, FrameCommandsCarryEverySizeAndMergingNeedsTheSameSizes)
{
    prompts.addChoice = AddFramesChoice{AddFramesChoice::Kind::Blank, 1};
    ProgramOptions options;
    FrameEditor editor(prompts, options);
    AddFrames(session, prompts, editor);
    prompts.addChoice = AddFramesChoice{AddFramesChoice::Kind::Copy, 1, 1, 1};
    AddFrames(session, prompts, editor);
    const TKAniCur& doc = session.Document();
    // The blank frame becomes step 2 and the copy step 3; both carry the two sizes like the frames
    // already there.
    ASSERT_EQ(doc.StepCount(), 4);
    for (int step : {2, 3}) {
        SCOPED_TRACE(step);
        const TKExIcon& frame = doc.StepFrame(step);
        ASSERT_EQ(frame.ImageCount(), 2);
        EXPECT_EQ(frame.SizeOf(1), (ImageSize{48, 48}));
    }
    // The blank step gets the first frame's hotspots, and the copy gets those of the frame it
    // copies, 48-pixel picture included.
    EXPECT_EQ(Hotspots(doc.StepFrame(2)), (std::vector<Hotspot>{{1, 1}, {2, 2}}));
    EXPECT_EQ(Hotspots(doc.StepFrame(3)), (std::vector<Hotspot>{{3, 3}, {5, 5}}));
    EXPECT_TRUE(Shown(doc.StepFrame(3), 1).Pixels() == Shown(doc.StepFrame(1), 1).Pixels());

    // Another cursor of the same first size but other sizes is refused.
    TKAniCur other;
    // This cursor shares the 32 size but has 64 instead of 48.
    other.AddFrame(test::SizedFrame(3, {32, 64}));
    other.Pack(std::nullopt);
    other.SaveToFile(Path("other.ani"));
    const auto undoBefore = session.UndoCount();
    // The refused merge throws the size-sets message and leaves no undo step.
    EXPECT_EQ(ErrorOf([&] { MergeWithFile(session, Path("other.ani")); }), texts::kMergeSizeSets);
    EXPECT_EQ(session.UndoCount(), undoBefore);

    TKAniCur same;
    same.AddFrame(test::SizedFrame(3, {32, 48}, pf32bit, {{4, 4}, {6, 6}}));
    same.Pack(std::nullopt);
    same.SaveToFile(Path("same.ani"));
    MergeWithFile(session, Path("same.ani"));
    ASSERT_EQ(session.Document().StepCount(), 5);
    // The merged step keeps the hotspots it had in its own file.
    EXPECT_EQ(Hotspots(session.Document().StepFrame(4)), (std::vector<Hotspot>{{4, 4}, {6, 6}}));
}

TEST_F(SeveralSizesSession, TheSizesRowChoosesAddsAndRemovesSizesOneUndoStepEach)
{
    // The row lists each size as "WxH", starts on the first, and allows removal while more than
    // one size remains.
    SizesRow row = SizesRowOf(session);
    EXPECT_EQ(row.sizes, (std::vector<std::string>{"32x32", "48x48"}));
    EXPECT_EQ(row.chosen, 0);
    EXPECT_TRUE(row.canRemove);
    ChooseSize(session, 1);
    EXPECT_EQ(SizesRowOf(session).chosen, 1);
    // Choosing a size also changes which image of each frame the session works on.
    EXPECT_EQ(session.ChosenImage(*session.Document().Frames[0]), 1);

    const auto undoBefore = session.UndoCount();
    // Adding a typed size is one undo step, and the new size becomes the chosen one.
    AddTypedSize(session, "64");
    EXPECT_EQ(session.UndoCount(), undoBefore + 1);
    row = SizesRowOf(session);
    EXPECT_EQ(row.sizes, (std::vector<std::string>{"32x32", "48x48", "64x64"}));
    EXPECT_EQ(row.chosen, 2);
    // Rendered from the largest, its hotspot scaled from there.
    EXPECT_EQ(session.Document().Frames[0]->ImageHotspot(2), (Hotspot{3, 3}));
    EXPECT_EQ(session.Document().Frames[1]->ImageHotspot(2), (Hotspot{7, 7}));
    session.Undo();
    EXPECT_EQ(SizesRowOf(session).sizes.size(), 2u);
    EXPECT_EQ(SizesRowOf(session).chosen, 1); // 64 is gone: the nearest, as the frames show

    // Text that is not a number, zero, 300 and a size the cursor already has are each refused with
    // an error and add nothing.
    for (const char* text : {"abc", "0", "300", "32"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(ErrorOf([&] { AddTypedSize(session, text); }), "");
        EXPECT_EQ(SizesRowOf(session).sizes.size(), 2u);
    }
    // A typed size may give width and height apart.
    EXPECT_EQ(ParseSizeText("48x40"), (ImageSize{48, 40}));

    ChooseSize(session, 1);
    // Removing 48 leaves only 32, which can no longer be removed.
    RemoveChosenSize(session);
    row = SizesRowOf(session);
    EXPECT_EQ(row.sizes, (std::vector<std::string>{"32x32"}));
    EXPECT_FALSE(row.canRemove);
    EXPECT_EQ(ErrorOf([&] { RemoveChosenSize(session); }),
              "the cursor's last size cannot be removed");
}

// Traced from the cases: XCURSOR_SIZE counts when it parses, spaces allowed; otherwise 32 times
// the scale, so 1.5 gives 48 and 1.25 gives 40, and a scale of 0 or below gives 32.
TEST(SeveralSizesDesktop, TheDesktopSizeIsXcursorSizeElseTheScreenScaleTimes32)
{
    const struct
    {
        std::optional<std::string> variable;
        double scale;
        int size;
    } cases[] = {{"48", 1, 48},
                 {" 24 ", 2, 24},
                 {std::nullopt, 1, 32},
                 {std::nullopt, 2, 64},
                 {std::nullopt, 1.5, 48},
                 // what XCURSOR_SIZE cannot mean falls back to the screen
                 {"", 2, 64},
                 {"0", 1, 32},
                 {"300", 2, 64},
                 {"big", 1.25, 40},
                 {std::nullopt, 0, 32},
                 {std::nullopt, -1, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.value_or("(unset)") + " at " + std::to_string(c.scale));
        EXPECT_EQ(DesktopCursorSize(c.variable, c.scale), c.size);
    }

    // A frame of 32, 48 and 64: a desktop of 0 or 32 takes the 32 image, 56 (between 48 and 64)
    // and 96 take the 64 one, and 24 takes the smallest.
    const auto frame = test::SizedFrame(1, {32, 48, 64});
    const struct
    {
        std::optional<ImageSize> chosen;
        int desktop;
        int image;
    } images[] = {{std::nullopt, 0, 0},
                  {std::nullopt, 32, 0},
                  {std::nullopt, 64, 2},
                  {std::nullopt, 56, 2},
                  {std::nullopt, 96, 2},
                  {std::nullopt, 24, 0},
                  // a chosen size wins over the desktop's
                  {ImageSize{48, 48}, 64, 1},
                  {ImageSize{32, 32}, 64, 0}};
    for (const auto& c : images) {
        SCOPED_TRACE(c.desktop);
        EXPECT_EQ(ImageForDesktop(*frame, c.chosen, c.desktop), c.image);
    }
}

TEST_F(SeveralSizesSession, PreviewAndCursorTestShowTheDesktopSizeUnlessOneIsChosen)
{
    // A desktop size of 48 makes the preview take the 48-pixel image of each frame.
    session.desktopCursorSize = 48;
    const ImageChoice preview = [&](const TKExIconCursor& f) { return session.PreviewImage(f); };
    PreviewPlayer player;
    player.Build(session.Document(), PreviewPlayer::Pictures::OnWhite, preview);
    EXPECT_EQ(player.StepPicture(0).Width(), 48);
    EXPECT_FALSE(session.PreviewShowsChosenImages()); // the frames list shows the first size

    CursorTest test;
    test.Toggle(session, prompts);
    ASSERT_FALSE(test.Player().Empty());
    EXPECT_EQ(test.Player().StepPicture(0).Width(), 48);
    // The 48-pixel image's own hotspot, not the first image's scaled.
    EXPECT_EQ(test.HotspotX(), 2);
    test.Stop(prompts);

    ChooseSize(session, 0); // chosen, even the first: the desktop no longer decides
    player.Build(session.Document(), PreviewPlayer::Pictures::OnWhite, preview);
    EXPECT_EQ(player.StepPicture(0).Width(), 32);
    EXPECT_TRUE(session.PreviewShowsChosenImages());
}

// Plays the person at the Edit Frame page: pastes the clipboard into the frame, then OK.
class PastingPrompts : public test::RecordingPrompts
{
public:
    // Records the caption and the width of the frame the editor holds, pastes the clipboard and
    // reports OK.
    EditFrameResult RunEditFrame(FrameEditor& editor, const EditFrameView& view) override
    {
        caption = view.caption;
        shownWidth = editor.Frame().GetWidth();
        editor.Paste();
        return EditFrameResult::Ok;
    }
    int shownWidth = 0;
    std::string caption;
};

TEST_F(SeveralSizesSession, EditingTheChosenSizeOffersToRenderTheOtherSizesAgain)
{
    ChooseSize(session, 1);
    const auto before = CopyFrame(session.Document().StepFrame(1));
    PastingPrompts editing;
    // A red 48x48 picture, the chosen size, waits on the clipboard.
    editing.clipboard = Bitmap32(48, 48, test::Opaque(clRed));
    ProgramOptions options;
    const auto undoBefore = session.UndoCount();

    // Declining the question keeps the 32-pixel image byte for byte while the 48 one turns red,
    // all in one undo step.
    editing.confirmAnswer = false;
    EditFrames(session, editing, options, {1});
    EXPECT_EQ(editing.shownWidth, 48);
    EXPECT_EQ(editing.caption, "Editing frame 2 of 2 (48x48)");
    EXPECT_EQ(editing.lastQuestion,
              "Render the other sizes of this frame (32x32) again from the edited 48x48 image?");
    const TKExIcon& kept = session.Document().StepFrame(1);
    EXPECT_EQ(VisibleArgb(*ImageOf(kept, 1)).Pixel(20, 20), test::Opaque(clRed));
    EXPECT_TRUE(SameWrittenBytes(*kept.Images()[0], *before->Images()[0]));
    EXPECT_EQ(session.UndoCount(), undoBefore + 1);

    session.Undo();
    // Accepting renders the 32 image red from the edited one and scales its hotspot from (5,5),
    // still within the same single undo step.
    editing.confirmAnswer = true;
    EditFrames(session, editing, options, {1});
    const TKExIcon& rendered = session.Document().StepFrame(1);
    EXPECT_EQ(rendered.SizeOf(0), (ImageSize{32, 32}));
    EXPECT_EQ(VisibleArgb(*ImageOf(rendered, 0)).Pixel(10, 10), test::Opaque(clRed));
    EXPECT_EQ(rendered.ImageHotspot(0), ScaledHotspot({5, 5}, {48, 48}, {32, 32}));
    EXPECT_EQ(rendered.GetPixelFormat(), pf32bit);
    EXPECT_EQ(session.UndoCount(), undoBefore + 1); // the same step as the edit
    // The other step is untouched either way.
    EXPECT_EQ(Hotspots(session.Document().StepFrame(0)), (std::vector<Hotspot>{{1, 1}, {2, 2}}));

    // Only a change of the edited image is offered: timing alone asks nothing.
    test::RecordingPrompts timing;
    // This editing run pastes nothing, so the image is unchanged and no question is asked.
    timing.editResults = {EditFrameResult::Ok};
    EditFrames(session, timing, options, {0});
    EXPECT_EQ(timing.lastQuestion, "");
}

TEST_F(SeveralSizesSession, ThePixelEditorDrawsTheChosenSizeAndMovesThatImagesHotspot)
{
    ChooseSize(session, 1);
    ProgramOptions options;
    prompts.confirmAnswer = false;
    // The editor gets the chosen 48 image with its own hotspot (5,5), and clicks at (40,41) with
    // the hotspot tool.
    prompts.drawFrame = [](DrawFrameRequest& request) {
        EXPECT_EQ(request.editor.Image().Width(), 48);
        EXPECT_EQ(request.editor.Hotspot(), (drawing::Point{5, 5}));
        EXPECT_EQ(request.context.steps.at(0).Width(), 48); // the onion skin's size too
        request.editor.SetTool(drawing::ToolKind::Hotspot);
        request.editor.Press({40, 41}, drawing::Button::Primary);
        request.editor.Release({40, 41});
        return EditFrameResult::Ok;
    };
    EXPECT_TRUE(DrawFrames(session, prompts, options, {1}).committed);
    const Hotspot at32 = ScaledHotspot({40, 41}, {48, 48}, {32, 32});
    // Though only step 1 is drawn, both steps get (40,41) at 48 and its scaled point at 32, and
    // the Properties page shows the 32 one.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Hotspots(session.Document().StepFrame(step)),
                  (std::vector<Hotspot>{at32, {40, 41}}));
    }
    EXPECT_EQ(session.editing.hotspotX, at32.x);
}

// A blue picture of the size as a bitmap file.
void WriteBlue(const std::string& path, int side)
{
    Bitmap blue(side, side, pf24bit);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            blue.SetPixel(x, y, clBlue);
    const auto bytes = EncodeBmp(blue);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SeveralSizesSession, TheEditFramePagesImportReplacesOnlyTheImageShown)
{
    WriteBlue(Path("blue.bmp"), 48);

    ChooseSize(session, 1);
    ProgramOptions options;
    FrameEditor editor(prompts, options);
    editor.SetFrame(*session.ChosenFrame(0));
    const auto before = CopyFrame(editor.Frame());
    ASSERT_TRUE(editor.ImportPicture(Path("blue.bmp")));
    // Before, the imported picture took the place of the whole frame and its other size.
    ASSERT_EQ(editor.Frame().ImageCount(), 2);
    EXPECT_EQ(editor.Frame().Images()[0], before->Images()[0]);
    EXPECT_EQ(VisibleArgb(*ImageOf(editor.Frame(), 1)).Pixel(20, 20), test::Opaque(clBlue));
    EXPECT_EQ(Hotspots(editor.Frame()), Hotspots(*before));
}

TEST_F(SeveralSizesSession, ImportedImagesTakeTheChosenSizeAndMayBeGivenTheOthers)
{
    WriteBlue(Path("blue.bmp"), 48);
    ChooseSize(session, 1);
    // The file that the import prompt returns.
    prompts.files = {Path("blue.bmp")};
    // Both answers in turn, undoing after each so the imported frame is always step 2.
    for (const bool renderOthers : {false, true}) {
        SCOPED_TRACE(renderOthers);
        prompts.confirmAnswer = renderOthers;
        prompts.resizeQuestions.clear();
        ASSERT_TRUE(ImportImages(session, prompts).committed);
        // The 48-pixel picture matches the chosen size, so no resize question is asked.
        EXPECT_TRUE(prompts.resizeQuestions.empty()); // the picture has the chosen size
        EXPECT_EQ(prompts.lastQuestion, "Render the cursor's other sizes (32x32) for the "
                                        "imported frames from their 48x48 picture?");
        const TKExIcon& imported = session.Document().StepFrame(2);
        // Declining leaves only the 48 image; accepting adds a blue 32 image rendered from it.
        const std::vector<ImageSize> expected = renderOthers
                                                    ? std::vector<ImageSize>{{32, 32}, {48, 48}}
                                                    : std::vector<ImageSize>{{48, 48}};
        ASSERT_EQ(imported.ImageCount(), static_cast<int>(expected.size()));
        for (int i = 0; i < imported.ImageCount(); ++i) {
            EXPECT_EQ(imported.SizeOf(i), expected[static_cast<std::size_t>(i)]);
            EXPECT_EQ(VisibleArgb(*ImageOf(imported, i)).Pixel(10, 10), test::Opaque(clBlue));
        }
        session.Undo();
    }
}

} // namespace
} // namespace quillaby
