/*
 * Exercises a DocumentSession as the application window drives it: new cursors, saving, opening
 * good, broken and unknown files, the cursor test, the recent-files list, bitmap strips, and undo,
 * redo and the modified flag. Each test gets a fresh temporary folder, prompts that record every
 * message, and an Application built on those prompts. `session` is a reference into that
 * application. Opens go through `Open`, so a failure lands in `prompts` as an error instead of
 * escaping the test.
 */
#include "app/application.h"

#include "app/cursor_test.h"

#include "platform/bmp_codec.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// The members are built in declaration order: the folder and the prompts exist before `app` takes
// the prompts, and `session` is bound only once `app` is built.
class SessionTest : public ::testing::Test
{
protected:
    // Passing an empty name yields the folder itself, which the recent-files test uses as a
    // working directory.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A horizontal strip of `count` squares of `side`, each its own colour.
    std::string WriteStrip(const std::string& name, int width, int height)
    {
        // The name is relative to the temporary folder. The colour of each pixel depends on its
        // 32-pixel cell, so every 32x32 square along the strip differs.
        Bitmap strip(width, height, pf24bit);
        // For example, pixel (40, 5) lies in cell (1, 0) and gets colour (60, 0, 200).
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                strip.SetPixel(x, y, MakeColor((x / 32) * 60, (y / 32) * 60, 200));
        const auto bytes = EncodeBmp(strip);
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return Path(name);
    }

    // Through the command boundary, as the window opens a file: an error is shown.
    bool Open(const std::string& path)
    {
        // If `app.Open` throws inside `Run`, the assignment never happens and false is returned.
        bool opened = false;
        app.Run([&] { opened = app.Open(path); });
        return opened;
    }

    test::TemporaryFolder m_dir;
    test::RecordingPrompts prompts;
    Application app{prompts};
    DocumentSession& session = app.session();
};

TEST_F(SessionTest, NewCursorIsOneMagentaFrameAndCanBeSaved)
{
    session.NewCursor();
    ASSERT_TRUE(session.Loaded());
    const TKAniCur& doc = session.Document();
    EXPECT_EQ(doc.Title, "New animated cursor");
    EXPECT_EQ(doc.Author, "Generated with Quillaby");
    ASSERT_EQ(doc.StepCount(), 1);
    EXPECT_EQ(doc.StepFrame(0).GetWidth(), 32);
    EXPECT_EQ(doc.StepFrame(0).GetPixelFormat(), pf24bit);
    EXPECT_EQ(doc.StepRate(0), 10u);
    // A new cursor proposes only the extension as its save name, with no file name in front.
    EXPECT_EQ(session.saveFileName, ".ani");

    // These edits sit only in the editing copy. The save must take them into the written file.
    session.editing.title = "Mine";
    // A fractional hotspot is stored as a whole number: 4.6 reads back as 5 below.
    session.editing.hotspotX = 4.6;
    // `Run` returns true only when the command inside completes.
    ASSERT_TRUE(app.Run([&] { session.SaveAnimatedCursor(Path("new.ani")); }));
    EXPECT_EQ(prompts.lastStatus, "Successfully saved animated cursor as " + Path("new.ani"));
    TKAniCur saved;
    saved.LoadFromFile(Path("new.ani"));
    EXPECT_EQ(saved.Title, "Mine");
    EXPECT_EQ(saved.HotspotX(), 5);
    // Saving marks the current state as the saved point.
    EXPECT_FALSE(session.Modified());
}

TEST_F(SessionTest, TheCursorTestGoesThroughATemporaryFileAndKeepsTheWorkUnsaved)
{
    CursorTest test;
    test.Toggle(session, prompts); // nothing loaded yet: nothing happens
    EXPECT_FALSE(test.Running());

    session.NewCursor();
    session.editing.hotspotX = 7; // typed, not yet committed
    // Both values are captured before the toggle so the test can show that starting it changes
    // neither.
    const std::string proposed = session.saveFileName;
    const bool modified = session.Modified();
    test.Toggle(session, prompts);
    ASSERT_TRUE(test.Running());
    EXPECT_EQ(prompts.lastStatus, texts::kCursorTestStarted);
    // While the test runs, its temporary file is not present on disk.
    EXPECT_FALSE(fs::exists(test.TemporaryFile()));
    EXPECT_EQ(test.Player().StepCount(), 1);
    // The uncommitted hotspot from the editing copy reaches the cursor under test.
    EXPECT_EQ(test.HotspotX(), 7);
    // The temporary file is not the user's file: nothing counts as saved.
    EXPECT_EQ(session.saveFileName, proposed);
    EXPECT_EQ(session.Modified(), modified);

    test.Toggle(session, prompts);
    EXPECT_FALSE(test.Running());
    EXPECT_EQ(prompts.lastStatus, texts::kCursorTestEnded);
}

TEST_F(SessionTest, AFailedOpenLeavesEverythingAsItWas)
{
    session.NewCursor();
    // Snapshots of the document bytes and the editing copy; both failed opens below must leave
    // them equal.
    const auto streamBefore = session.DocumentBytes();
    const EditingCopy editingBefore = session.editing;

    // Only the first four bytes differ from a RIFF header, so the read fails on the file type.
    std::ofstream(Path("broken.ani"), std::ios::binary) << "RIFX....ACON";
    EXPECT_FALSE(Open(Path("broken.ani")));
    EXPECT_EQ(prompts.lastError, "Error while reading .ANI file: \"Invalid animated cursor file\"");

    // A valid header without frames is refused with the open command's own message.
    std::string empty = "RIFF";
    // Appends `v` as four bytes, least significant first; 48 becomes the bytes 0x30, 0, 0, 0.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            empty += static_cast<char>(v >> (8 * i));
    };
    // The RIFF size of 48 covers "ACON" (4), "anih" (4), the chunk size (4) and the 36-byte chunk
    // body.
    u32(48);
    empty += "ACONanih";
    u32(36);
    // These nine 32-bit values fill the 36 bytes the chunk size announces. No frame data follows
    // them.
    for (std::uint32_t v : {36u, 1u, 1u, 0u, 0u, 0u, 1u, 10u, 1u})
        u32(v);
    std::ofstream(Path("empty.ani"), std::ios::binary) << empty;
    // The reader refuses it for announcing a step it does not hold.
    prompts.lastError.clear();
    EXPECT_FALSE(Open(Path("empty.ani")));
    EXPECT_NE(prompts.lastError.find("Error while reading .ANI file"), std::string::npos)
        << prompts.lastError;

    // After both failures, the document, the editing copy and the title are those of the new
    // cursor.
    EXPECT_EQ(session.DocumentBytes(), streamBefore);
    EXPECT_EQ(session.editing, editingBefore);
    EXPECT_EQ(session.Document().Title, "New animated cursor");
    // Files that did not open are not offered again.
    EXPECT_TRUE(app.recent().Entries().empty());
}

TEST_F(SessionTest, AnUnknownKindOpensNothingAndIsNotListed)
{
    std::ofstream(Path("notes.txt")) << "hello";
    // A file of an unsupported kind is refused without any error prompt.
    EXPECT_FALSE(Open(Path("notes.txt")));
    EXPECT_FALSE(session.Loaded());
    EXPECT_TRUE(prompts.errors.empty());
    EXPECT_TRUE(app.recent().Entries().empty());
    // After the refusal, the open name holds the combined pattern of every kind the session can
    // open.
    EXPECT_EQ(session.openFileName, "*.ani;*.avi;*.gif;*.qbd;*.bmp;*.cur;*.ico");
}

// A cursor file opens as a new, unsaved document: a plain save must never write an animated
// cursor over it.
TEST_F(SessionTest, ACursorFileOpensAsAnUnsavedDocumentOfOneStep)
{
    // A document is created first so that the undo below has a state to go back to.
    session.NewCursor();
    // One frame holding images of 32 and 48 pixels, with the hotspots (3,4) and (5,6).
    const std::vector<std::uint8_t> cur =
        test::SizedFrame(1, {32, 48}, pf32bit, {{3, 4}, {5, 6}})->Encode();
    std::ofstream(Path("arrow.cur"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cur.data()), static_cast<std::streamsize>(cur.size()));
    ASSERT_TRUE(Open(Path("arrow.cur")));
    const TKAniCur& doc = session.Document();
    ASSERT_EQ(doc.StepCount(), 1);
    EXPECT_EQ(doc.Sizes(), (std::vector<ImageSize>{{32, 32}, {48, 48}}));
    EXPECT_EQ(doc.StepFrame(0).ImageHotspot(1), (Hotspot{5, 6}));
    // The editing copy takes its hotspot from the first image, so X is 3.
    EXPECT_EQ(session.editing.hotspotX, 3);
    // No file name is attached, so a plain save cannot write over arrow.cur; the file is still
    // listed as recent.
    EXPECT_FALSE(session.HasFile());
    EXPECT_EQ(app.recent().Entries().size(), 1u);
    // Opening was one undo step, and undoing it brings the new cursor back.
    session.Undo();
    EXPECT_EQ(session.Document().Title, "New animated cursor");

    std::ofstream(Path("broken.cur"), std::ios::binary) << std::string("\0\0\2\0\1\0", 6);
    EXPECT_FALSE(Open(Path("broken.cur")));
    // `rfind` from position 0 succeeds only when the message starts with this prefix.
    EXPECT_EQ(prompts.lastError.rfind("\"broken.cur\" cannot be opened: ", 0), 0u)
        << prompts.lastError;
    EXPECT_EQ(session.Document().Title, "New animated cursor");
}

TEST_F(SessionTest, RecentFilesKeepTenAbsolutePathsNewestFirstWithoutDuplicates)
{
    RecentFiles recent;
    // Adding /f0 to /f11 keeps the ten newest, /f11 down to /f2. Adding /f5 again moves it to the
    // front instead of duplicating it.
    for (int i = 0; i < 12; ++i)
        recent.Add("/f" + std::to_string(i));
    recent.Add("/f5");
    ASSERT_EQ(recent.Entries().size(), 10u);
    EXPECT_EQ(recent.Entries()[0], "/f5");
    EXPECT_EQ(recent.Entries()[1], "/f11");
    EXPECT_EQ(std::count(recent.Entries().begin(), recent.Entries().end(), "/f5"), 1);

    // Relative paths are resolved against the current working directory.
    const std::string here = fs::current_path().string();
    const struct
    {
        std::string given;
        std::string stored;
    } cases[] = {
        {"a.ani", here + "/a.ani"},
        {"./sub/./a.ani", here + "/sub/a.ani"},
        {"/x//y/a.ani", "/x/y/a.ani"},
        {"/x/../y/a.ani", "/x/../y/a.ani"}, // x may be a link: dropping ".." could name another
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(RecentFiles::Absolute(c.given), c.stored);
    }

    // A relative entry kept by an earlier version cannot be placed, and is left out.
    recent.Assign({"/b.ani", "rel.ani", "/c.ani"});
    // `Assign` drops entries that are not absolute and keeps the others in order.
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/b.ani", "/c.ani"}));
}

TEST_F(SessionTest, RecentFilesListWhatOpenedOrWasSavedAndDropAFileThatIsGone)
{
    test::WriteCursor(Path("walk.ani"), {0, 1});
    std::ofstream(Path("broken.ani"), std::ios::binary) << "RIFX....ACON";
    const fs::path before = fs::current_path();
    // Switching into the folder lets the opens below use bare relative names. The directory is
    // restored before any assertion.
    fs::current_path(Path(""));
    // The recent list is expected to hold this absolute form, not the relative name that was
    // opened.
    const std::string walk = (fs::current_path() / "walk.ani").string();
    EXPECT_TRUE(Open("walk.ani"));
    EXPECT_FALSE(Open("broken.ani"));
    EXPECT_FALSE(Open("missing.ani"));
    fs::current_path(before);
    // Only the open that succeeded is listed; the broken and missing files are not.
    EXPECT_EQ(app.recent().Entries(), std::vector<std::string>{walk});

    ASSERT_TRUE(app.Run([&] { session.SaveAnimatedCursor(Path("copy.ani")); }));
    // A save adds its path at the front, ahead of the file that was opened.
    EXPECT_EQ(app.recent().Entries(), (std::vector<std::string>{Path("copy.ani"), walk}));

    EXPECT_TRUE(app.Run([&] { app.RequireRecentFile(walk); }));
    fs::remove(walk);
    // Once the file is removed, the check fails, shows a message and drops the entry.
    EXPECT_FALSE(app.Run([&] { app.RequireRecentFile(walk); }));
    EXPECT_EQ(prompts.lastMessage,
              walk + " no longer exists. It has been removed from the recently opened files.");
    EXPECT_EQ(app.recent().Entries(), std::vector<std::string>{Path("copy.ani")});
}

TEST_F(SessionTest, TheStripRule)
{
    const struct
    {
        int width, height;
        int steps; // 0: not a strip
    } cases[] = {{96, 32, 3}, {32, 96, 3}, {32, 32, 0}, {100, 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        prompts.lastError.clear();
        // The same file name is rewritten for every case, so each open reads the current size.
        const std::string path = WriteStrip("strip.bmp", c.width, c.height);
        const bool opened = Open(path);
        if (c.steps == 0) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(prompts.lastError,
                      "The selected bitmap file is not a bitmap strip. Unable to continue.");
            continue;
        }
        ASSERT_TRUE(opened) << prompts.lastError;
        const TKAniCur& doc = session.Document();
        ASSERT_EQ(doc.StepCount(), c.steps);
        EXPECT_EQ(doc.Title, "Converted from strip.bmp");
        EXPECT_EQ(doc.Author, "Built with Quillaby");
        EXPECT_EQ(doc.StepFrame(0).GetWidth(), 32);
        // Frames are cut left to right, or top to bottom.
        Bitmap second;
        doc.StepFrame(1).AssignTo(second);
        // In a horizontal strip, step 1 covers x from 32 to 63, so x/32 is 1 and red is 60. In a
        // vertical strip, y/32 is 1 instead, so green is 60.
        EXPECT_EQ(second.Pixel(5, 5),
                  c.width > c.height ? MakeColor(60, 0, 200) : MakeColor(0, 60, 200));
        EXPECT_EQ(session.saveFileName, ".ani");
    }
}

TEST_F(SessionTest, CommitUndoRedoAndModified)
{
    session.NewCursor();
    const auto original = session.DocumentBytes();
    auto frames = session.StepFrames();
    frames.push_back(std::make_unique<TKExIcon>());
    // The new frame copies the first one and then gets its own rate of 20, so the redo can be
    // checked through that rate.
    frames.back()->Assign(*frames.front());
    frames.back()->Rate = 20;
    session.CommitDocument(std::move(frames), "Add frame");
    EXPECT_EQ(session.Document().StepCount(), 2);
    EXPECT_TRUE(session.CanUndo());
    EXPECT_EQ(session.UndoLabel(), "Add frame");

    session.Undo();
    EXPECT_EQ(session.Document().StepCount(), 1);
    EXPECT_EQ(session.DocumentBytes(), original);
    ASSERT_TRUE(session.CanRedo());
    session.Redo();
    EXPECT_EQ(session.Document().StepCount(), 2);
    EXPECT_EQ(session.Document().StepRate(1), 20u);

    // The save sets the saved point at the two-step document. Undoing leaves that point, and
    // redoing returns to it.
    ASSERT_TRUE(app.Run([&] { session.SaveAnimatedCursor(Path("two.ani")); }));
    EXPECT_FALSE(session.Modified());
    session.Undo();
    EXPECT_TRUE(session.Modified());
    session.Redo();
    EXPECT_FALSE(session.Modified());
    // An uncommitted change in the editing copy also counts as a modification.
    session.editing.author = "someone";
    EXPECT_TRUE(session.Modified());
}

TEST_F(SessionTest, TheHistoryCountsBytesItSharesOnce)
{
    // Property edits keep the document's bytes; counting them again for every step would push
    // real changes out of the history early.
    session.NewCursor();
    const std::size_t before = session.DocumentBytes().size();
    auto frames = session.StepFrames();
    frames.front()->Rate = 30;
    session.CommitDocument(std::move(frames), "Frame length");
    // Changing a frame length keeps the history's byte count equal to the size of one document.
    EXPECT_EQ(session.UndoBytes(), before);
    // Title and author edits alternate, so none merge with the one before. That makes four steps,
    // plus the frame-length step, for five.
    for (const char* text : {"a", "b"}) {
        EditingCopy next = session.editing;
        next.title = text;
        session.EditProperties(next);
        next.author = text;
        session.EditProperties(next);
    }
    EXPECT_EQ(session.UndoCount(), 5u);
    EXPECT_EQ(session.UndoBytes(), before);
}

TEST_F(SessionTest, ACancelledConversionChangesNothing)
{
    session.NewCursor();
    const auto before = session.DocumentBytes();
    // Declining the conversion prompt aborts the open without an error, leaving the document as it
    // was.
    prompts.acceptImport = false;
    EXPECT_FALSE(Open(WriteStrip("strip.bmp", 64, 32)));
    EXPECT_EQ(session.DocumentBytes(), before);
    EXPECT_TRUE(prompts.errors.empty());
}

} // namespace
} // namespace quillaby
