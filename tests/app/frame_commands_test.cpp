// The Frames page's commands on a session: what each builds, what it refuses, and that a refused
// or cancelled command leaves document and history alone.
#include "app/frame_commands.h"

#include "app/command_boundary.h"

#include "../imaging/test_frames.h"
#include "gif_fixture.h"
#include "import/conversions.h"
#include "import/import_model.h"
#include "platform/bmp_codec.h"

#include "support/recording_prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillaby {
namespace {

namespace fs = std::filesystem;
using test::MakeFrame;
using test::Opaque;

// Step i shows a marker pixel of its own colour at the top-left, on grey.
TColor Marker(int i)
{
    // Red grows by 40 for each step, so Marker(2) is (90, 200, 7). `Order` matches frames back to
    // their step through this colour.
    return MakeColor(10 + 40 * i, 200, 7);
}

// The rate of 10 + i lets `Lengths` show where each step came from; step 3 runs for 13.
std::unique_ptr<TKExIcon> MarkedFrame(int i, PixelFormat format = pf24bit, int side = 4)
{
    // The callback gives the colour of each pixel: the marker at (0, 0) and grey everywhere else.
    auto frame = MakeFrame(format, side, side, [i](int x, int y) {
        return std::optional(Opaque(x == 0 && y == 0 ? Marker(i) : MakeColor(128, 128, 128)));
    });
    frame->Rate = static_cast<std::uint32_t>(10 + i);
    return frame;
}

class FrameCommandsTest : public ::testing::Test
{
protected:
    // Opens five marked steps as a user would, so that every command after it is history.
    void SetUp() override
    {
        TKAniCur document;
        for (int i = 0; i < 5; ++i)
            document.AddFrame(MarkedFrame(i));
        document.Pack(0, 0);
        // One file per test: CTest runs the tests of this fixture side by side.
        const std::string path =
            (fs::temp_directory_path() /
             ("quillaby-frames-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              ".ani"))
                .string();
        // Going through a saved file makes the document an opened file, not a history entry, and
        // the file is removed once loaded. Tests that call SetUp again reuse the same name, one
        // after another.
        document.SaveToFile(path);
        ASSERT_TRUE(session.OpenNamedFile(path)) << prompts.lastError;
        fs::remove(path);
    }

    // Which original step each step now shows, by its marker; -1 for none.
    std::vector<int> Order() const
    {
        // Reads pixel (0, 0) of each step's visible image. A step whose marker has moved, as after
        // a flip, reports -1.
        std::vector<int> order;
        for (int s = 0; s < session.Document().StepCount(); ++s) {
            const Color32 c = VisibleArgb(session.Document().StepFrame(s)).Pixel(0, 0);
            int found = -1;
            for (int i = 0; i < 16; ++i)
                if (c == Opaque(Marker(i)))
                    found = i;
            order.push_back(found);
        }
        return order;
    }
    std::vector<std::uint32_t> Lengths() const
    {
        std::vector<std::uint32_t> lengths;
        for (int s = 0; s < session.Document().StepCount(); ++s)
            lengths.push_back(session.Document().StepRate(s));
        return lengths;
    }

    // `prompts` is declared before `session`, which is built from it.
    test::RecordingPrompts prompts;
    DocumentSession session{prompts};
    ProgramOptions options;
};

using Steps = std::vector<int>;

TEST_F(FrameCommandsTest, RemoveRefusesToEmptyTheCursorAndAsksBeforeRemoving)
{
    // Removing every step is refused with a message inside `RunCommand`, and nothing is removed.
    RunCommand(prompts, [&] { RemoveFrames(session, prompts, {0, 1, 2, 3, 4}); });
    EXPECT_EQ(prompts.lastMessage, texts::kKeepOneFrame);
    EXPECT_EQ(Order(), (Steps{0, 1, 2, 3, 4}));

    // With the confirmation declined, nothing is committed. The question names how many steps are
    // selected.
    prompts.confirmAnswer = false;
    EXPECT_FALSE(RemoveFrames(session, prompts, {1, 3}).committed);
    EXPECT_EQ(prompts.lastQuestion, "Are you sure you want to remove the 2 selected frame(s)?");
    EXPECT_EQ(Order(), (Steps{0, 1, 2, 3, 4}));

    prompts.confirmAnswer = true;
    // Confirmed, steps 1 and 3 go, and the remaining steps keep their order.
    EXPECT_TRUE(RemoveFrames(session, prompts, {1, 3}).committed);
    EXPECT_EQ(Order(), (Steps{0, 2, 4}));
    EXPECT_EQ(session.UndoLabel(), "Remove frames");

    // An empty selection gives a warning rather than a question.
    RunCommand(prompts, [&] { RemoveFrames(session, prompts, {}); });
    EXPECT_EQ(prompts.lastWarning, texts::kSelectFramesToRemove);
}

TEST_F(FrameCommandsTest, ReverseSwapAndMove)
{
    struct Case
    {
        const char* what;
        std::function<void()> run;
        Steps expected;
    };
    const Case cases[] = {
        {"reverse one", [&] { ReverseFrames(session, {2}); }, {0, 1, 2, 3, 4}},
        {"reverse broken run",
         [&] { RunCommand(prompts, [&] {
                   ReverseFrames(session, {1, 2, 4});
               }); },
         {0, 1, 2, 3, 4}},
        {"reverse run",
         [&] {
             ReverseFrames(session, {1, 2, 3});
         },
         {0, 3, 2, 1, 4}},
        {"reverse all", [&] { ReverseFrames(session, {}); }, {4, 3, 2, 1, 0}},
        {"swap 1 and 4", [&] { SwapFrames(session, 0, 3); }, {3, 1, 2, 0, 4}},
        {"swap outside", [&] { SwapFrames(session, 0, 9); }, {0, 1, 2, 3, 4}},
        {"move first up", [&] { MoveFrame(session, {0}, true); }, {0, 1, 2, 3, 4}},
        {"move last down", [&] { MoveFrame(session, {4}, false); }, {0, 1, 2, 3, 4}},
        {"move down",
         [&] {
             // Only step 1 moves down past step 2, and step 3 stays where it was.
             MoveFrame(session, {1, 3}, false);
         },
         {0, 2, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.run();
        EXPECT_EQ(Order(), c.expected) << c.what;
    }
    // This checks the last case's result: each moved step keeps its own length.
    EXPECT_EQ(Lengths(), (std::vector<std::uint32_t>{10, 12, 11, 13, 14})) << "lengths travel";

    RunCommand(prompts, [&] { ReverseFrames(session, {1, 2, 4}); });
    EXPECT_EQ(prompts.lastWarning, texts::kSelectContinuously);
    // The returned selection follows the moved step to its new index, from 2 to 1.
    EXPECT_EQ(MoveFrame(session, {2}, true).selection, StepSelection{1});
}

TEST_F(FrameCommandsTest, SetLengthReadsAWholeNumberOrKeepsEveryLength)
{
    struct Case
    {
        StepSelection selection;
        std::optional<std::string> text;
        std::vector<std::uint32_t> expected;
    };
    // Only a plain whole number is accepted: text and a leading space change nothing. An empty
    // selection applies the value to every step.
    const Case cases[] = {
        {{1, 2}, "abc", {10, 11, 12, 13, 14}},
        {{1, 2}, "0", {10, 0, 0, 13, 14}},
        {{}, "7", {7, 7, 7, 7, 7}},
        {{}, " 7", {10, 11, 12, 13, 14}},
        {{3}, std::nullopt, {10, 11, 12, 13, 14}}, // cancelled
    };
    for (const Case& c : cases) {
        SetUp();
        // The recorded prompts answer the input question with this text; nullopt stands for
        // cancelling it.
        prompts.inputAnswer = c.text;
        SetFrameLength(session, prompts, c.selection);
        EXPECT_EQ(Lengths(), c.expected) << c.text.value_or("(cancel)");
    }
}

TEST_F(FrameCommandsTest, EditLoopsOverNextAndPreviousWithOneCommitPerClosing)
{
    // The dialog answers are used in order. Next and Previous move to the neighbouring step, and
    // OK closes it.
    prompts.editResults = {EditFrameResult::Next, EditFrameResult::Previous, EditFrameResult::Ok};
    const FrameCommandResult result = EditFrames(session, prompts, options, {2, 4});
    ASSERT_EQ(prompts.editViews.size(), 3u);
    // Captions count steps from one, so step 2 reads as frame 3 of 5.
    EXPECT_EQ(prompts.editViews[0].caption, "Editing frame 3 of 5");
    EXPECT_TRUE(prompts.editViews[0].nextEnabled);
    EXPECT_TRUE(prompts.editViews[0].previousEnabled);
    EXPECT_EQ(prompts.editViews[1].caption, "Editing frame 4 of 5");
    // After Next then Previous, the editor closed on step 2, which becomes the selection.
    EXPECT_EQ(result.selection, StepSelection{2});
    EXPECT_EQ(Order(), (Steps{0, 1, 2, 3, 4}));

    prompts.editResults = {EditFrameResult::Next};
    EditFrames(session, prompts, options, {4});
    // At the last step Next is disabled; at the first step Previous is disabled.
    EXPECT_FALSE(prompts.editViews.back().nextEnabled);
    prompts.editResults = {EditFrameResult::Previous};
    EditFrames(session, prompts, options, {0});
    EXPECT_FALSE(prompts.editViews.back().previousEnabled);

    const std::string undo = session.UndoLabel();
    prompts.editResults = {EditFrameResult::Cancel};
    // A cancelled edit commits nothing, so the undo label stays as it was.
    EXPECT_FALSE(EditFrames(session, prompts, options, {1}).committed);
    EXPECT_EQ(session.UndoLabel(), undo);
    RunCommand(prompts, [&] { EditFrames(session, prompts, options, {}); });
    EXPECT_EQ(prompts.lastWarning, texts::kSelectFrameToEdit);
}

TEST_F(FrameCommandsTest, AddBlankFramesAndCopies)
{
    // Two blank steps are appended. Step 6 is transparent and takes the length of 10.
    prompts.addChoice = AddFramesChoice{AddFramesChoice::Kind::Blank, 2};
    FrameEditor shared(prompts, options);
    ASSERT_TRUE(AddFrames(session, prompts, shared).committed);
    ASSERT_EQ(session.Document().StepCount(), 7);
    EXPECT_EQ(AlphaOf32(VisibleArgb(session.Document().StepFrame(6)).Pixel(1, 1)), 0);
    EXPECT_EQ(session.Document().StepRate(6), 10u);

    SetUp();
    // Two copies of step 3 are appended, as the expected order shows.
    prompts.addChoice = AddFramesChoice{AddFramesChoice::Kind::Copy, 1, 3, 2};
    ASSERT_TRUE(AddFrames(session, prompts, shared).committed);
    EXPECT_EQ(Order(), (Steps{0, 1, 2, 3, 4, 3, 3}));
    // Seven steps rest on only five images, because the copies reuse the image of step 3.
    EXPECT_EQ(session.Document().FrameCount(), 5) << "identical frames share one image";
}

TEST_F(FrameCommandsTest, MergeChecksTheColourFormatFirstThenTheSize)
{
    const fs::path folder = fs::temp_directory_path() / "quillaby-merge-test";
    fs::create_directories(folder);
    const auto write = [&](const char* name, PixelFormat format, int side) {
        TKAniCur other;
        other.AddFrame(MarkedFrame(9, format, side));
        other.Pack(0, 0);
        const std::string path = (folder / name).string();
        other.SaveToFile(path);
        return path;
    };
    // The 8-bit file differs in both colour format and size. Getting the format message shows that
    // the format is checked first.
    const std::string bigger8 = write("bigger8.ani", pf8bit, 8);
    const std::string bigger24 = write("bigger24.ani", pf24bit, 8);
    const std::string same = write("same.ani", pf24bit, 4);
    // The inner catch checks the message and rethrows, so `EXPECT_THROW` still sees an `Error`.
    EXPECT_THROW(
        try { MergeWithFile(session, bigger8); } catch (const Error& e) {
            EXPECT_STREQ(e.what(), texts::kMergeFormats);
            throw;
        },
        Error);
    EXPECT_THROW(
        try { MergeWithFile(session, bigger24); } catch (const Error& e) {
            EXPECT_STREQ(e.what(), texts::kMergeSizes);
            throw;
        },
        Error);
    // `MergeWith` takes its file from the recorded file list and appends the merged step at the
    // end.
    prompts.files = {same};
    ASSERT_TRUE(MergeWith(session, prompts).committed);
    EXPECT_EQ(Order(), (Steps{0, 1, 2, 3, 4, 9}));
    fs::remove_all(folder);
}

TEST_F(FrameCommandsTest, ImportStopsAtTheFirstCancelAndKeepsWhatWasMade)
{
    const fs::path folder = fs::temp_directory_path() / "quillaby-import-test";
    fs::create_directories(folder);
    prompts.files.clear();
    for (int i = 0; i < 3; ++i) {
        Bitmap picture(4, 4, pf24bit);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                picture.SetPixel(x, y, Marker(10 + i));
        const auto bytes = EncodeBmp(picture);
        const std::string path = (folder / ("p" + std::to_string(i) + ".bmp")).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        prompts.files.push_back(path);
    }
    // The per-file import answers are consumed in order. In the expected result, only p2's picture
    // becomes a step.
    prompts.importAnswers = {true, false, true};
    ASSERT_TRUE(ImportImages(session, prompts).committed);
    EXPECT_EQ(Order(), (Steps{0, 1, 2, 3, 4, 12})) << "only the last file in the list";
    fs::remove_all(folder);
}

TEST_F(FrameCommandsTest, ImportingEveryFrameOfAGifAddsEachWithItsOwnDelay)
{
    const fs::path folder = fs::temp_directory_path() / "quillaby-import-every-frame";
    fs::create_directories(folder);
    // Twelve frames, each its own colour and delay; the last has no timing of its own.
    constexpr int kFrames = 12;
    Palette palette;
    std::vector<test::GifFixtureFrame> gifFrames;
    for (int i = 0; i < kFrames; ++i)
        palette.push_back(MakeColor(20 * i, 255 - 20 * i, 99));
    struct Case
    {
        int side;
        bool everyFrame;
        int added;
        std::size_t resizeQuestions;
    };
    const Case cases[] = {{4, true, kFrames, 0}, {4, false, 1, 0}, {8, true, kFrames, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " every frame " << c.everyFrame);
        gifFrames.clear();
        for (int i = 0; i < kFrames; ++i) {
            test::GifFixtureFrame frame;
            frame.width = frame.height = c.side;
            // Every pixel of frame i uses palette index i, so frame i shows `palette[i]`.
            frame.indices.assign(static_cast<std::size_t>(c.side * c.side),
                                 static_cast<std::uint8_t>(i));
            // Delays grow by 7 per frame; frame 2 has 17.
            frame.delay = 3 + 7 * i;
            // The last frame has no control block and so no delay of its own.
            frame.control = i != kFrames - 1;
            gifFrames.push_back(frame);
        }
        const std::string gif = (folder / "twelve.gif").string();
        test::WriteGifFixture(gif, c.side, c.side, palette, gifFrames);
        prompts.files = {gif};
        prompts.resizeQuestions.clear();
        bool offered = false;
        // The dialog hook records that every frame was offered and already checked, then sets the
        // case's choice.
        prompts.onImportDialog = [&](ImportModel& model) {
            offered = model.everyFrameEnabled && model.everyFrame;
            model.everyFrame = c.everyFrame;
        };
        const int before = session.Document().StepCount();
        ASSERT_TRUE(ImportImages(session, prompts).committed);
        EXPECT_TRUE(offered) << "an animation offers every frame, checked";
        const TKAniCur& document = session.Document();
        ASSERT_EQ(document.StepCount(), before + c.added);
        // The 8-pixel GIF raises at most one resize question for all twelve frames, and its steps
        // come out 4 pixels wide.
        EXPECT_EQ(prompts.resizeQuestions.size(), c.resizeQuestions) << "asked once at most";
        for (int i = 0; i < c.added; ++i) {
            const int step = before + i;
            EXPECT_EQ(VisibleArgb(document.StepFrame(step)).Pixel(1, 1), Opaque(palette[i]));
            // A step keeps the default of 10 when only one frame is imported or its frame has no
            // control block. Otherwise its delay is converted; for example, frame 2 converts a
            // delay of 17.
            const std::uint32_t expected =
                !c.everyFrame || !gifFrames[i].control
                    ? 10u
                    : GifDelayToJiffies(static_cast<std::uint16_t>(gifFrames[i].delay));
            EXPECT_EQ(document.StepRate(step), expected) << "step " << step;
        }
        EXPECT_EQ(document.StepFrame(before).GetWidth(), 4);
        // The whole import was one commit, so a single undo removes every added step and the next
        // case starts from the same count.
        session.Undo();
        EXPECT_EQ(session.Document().StepCount(), before) << "one undo step";
    }
    fs::remove_all(folder);
}

TEST_F(FrameCommandsTest, AnOperationChangesOnlyTheSelectedSteps)
{
    // On 4-pixel frames, the flip moves the marker of steps 1 and 3 from (0, 0) to (3, 0), so
    // `Order` reports -1 for them.
    ApplyOperation(session, {1, 3}, FrameOperationKind::HorizontalFlip, {});
    EXPECT_EQ(Order(), (Steps{0, -1, 2, -1, 4}));
    EXPECT_EQ(VisibleArgb(session.Document().StepFrame(1)).Pixel(3, 0), Opaque(Marker(1)));
    RunCommand(prompts,
               [&] { ApplyOperation(session, {}, FrameOperationKind::HorizontalFlip, {}); });
    EXPECT_EQ(prompts.lastWarning, texts::kSelectFramesToModify);
}

TEST_F(FrameCommandsTest, TypingATitleIsOneUndoStepAndUndoingToTheSavedPointIsUnmodified)
{
    EXPECT_FALSE(session.Modified());
    // Successive title edits merge into one "Edit title" step, while the hotspot move is a step of
    // its own.
    for (const char* typed : {"W", "Wa", "Wal", "Walk"}) {
        EditingCopy next = session.editing;
        next.title = typed;
        session.EditProperties(next);
    }
    EditingCopy moved = session.editing;
    moved.hotspotX = 3;
    session.EditProperties(moved);
    EXPECT_TRUE(session.Modified());
    EXPECT_EQ(session.UndoLabel(), "Move hotspot");
    session.Undo();
    EXPECT_EQ(session.UndoLabel(), "Edit title");
    EXPECT_EQ(session.editing.title, "Walk");
    // After the second undo, the state is the opened file with its empty title again. Since the
    // file was just opened, that counts as unmodified.
    session.Undo();
    EXPECT_EQ(session.editing.title, "");
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.Modified());
    session.Redo();
    EXPECT_EQ(session.editing.title, "Walk");
}

TEST(FrameSelection, RestoredSelectionKeepsTheFirstOrTheLastStep)
{
    // The first selected step is kept. A step past the end becomes the last step: 4 becomes 2 with
    // three steps. An empty selection stays empty.
    EXPECT_EQ(RestoredSelection({2, 3}, 5), StepSelection{2});
    EXPECT_EQ(RestoredSelection({4}, 3), StepSelection{2});
    EXPECT_EQ(RestoredSelection({}, 3), StepSelection{});
}

} // namespace
} // namespace quillaby
