// Saving in place, the unsaved-changes question, and which menu commands can run.
#include "app/application.h"
#include "app/document_jobs.h"
#include "app/frame_commands.h"
#include "app/menu_commands.h"
#include "platform/stream.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// Records every unsaved-changes question and answers each with a fixed answer, Cancel unless a
// test sets another.
class AskingPrompts : public test::RecordingPrompts
{
public:
    SaveChangesAnswer answer = SaveChangesAnswer::Cancel;
    std::vector<std::string> questions;
    SaveChangesAnswer AskSaveChanges(const std::string& question) override
    {
        questions.push_back(question);
        return answer;
    }
};

class SavingTest : public ::testing::Test
{
protected:
    // Writes a cursor made from the given pictures (0 and 1 by default) into the temporary folder
    // and returns its path.
    std::string Cursor(const std::string& name, std::vector<int> pictures = {0, 1})
    {
        const std::string path = folder.File(name);
        test::WriteCursor(path, pictures);
        return path;
    }
    bool Save()
    {
        bool saved = false;
        // The save runs through app.Run, and its result comes out through the flag the lambda
        // captures by reference.
        app.Run([&] { saved = app.Save(); });
        return saved;
    }
    // What a save of the current document writes, written elsewhere.
    std::vector<std::uint8_t> ExpectedBytes()
    {
        // Writes a copy of the current document to another file, so it must be called before the
        // save whose bytes it predicts.
        const std::string path = folder.File("expected.ani");
        session.WriteCopy(path);
        return test::Slurp(path);
    }

    test::TemporaryFolder folder;
    AskingPrompts prompts;
    // Members are built in declaration order: prompts exists before app takes it, and app exists
    // before session takes a reference from it.
    Application app{prompts};
    DocumentSession& session = app.session();
};

TEST_F(SavingTest, ANamedDocumentIsWrittenStraightBack)
{
    const std::string horse = Cursor("horse.ani");
    ASSERT_TRUE(app.Open(horse));
    EXPECT_TRUE(session.HasFile());
    // Changing a frame length is what makes the opened document modified.
    SetFrameLengthText(session, {}, "7");
    ASSERT_TRUE(session.Modified());
    const auto expected = ExpectedBytes();

    ASSERT_TRUE(Save()) << prompts.lastError;
    // A document that already has a file saves without showing the save dialog.
    EXPECT_FALSE(prompts.saveDialogShown);
    EXPECT_EQ(test::Slurp(horse), expected);
    EXPECT_FALSE(session.Modified());
    // The name stays the opened path after saving in place.
    EXPECT_EQ(session.saveFileName, horse);
}

// A long document over one picture, as edits and saves build it, holds that picture once:
// the swapped and saved file is the one the swapped steps give when built afresh.
TEST_F(SavingTest, ALongSequenceOverOnePictureSavesAsBuiltAfresh)
{
    // A thousand steps all showing picture 0 with rate 6, except step 500, which shows picture 1
    // with rate 9.
    test::CursorRecipe recipe;
    recipe.pictures.assign(1000, 0);
    recipe.pictures[500] = 1;
    recipe.rates.assign(1000, 6);
    recipe.rates[500] = 9;
    const std::string path = folder.File("long.ani");
    test::WriteCursor(path, recipe);
    ASSERT_TRUE(app.Open(path));

    // The same swap is made on the session and on the recipe, so both describe one sequence.
    SwapFrames(session, 0, 500);
    std::swap(recipe.pictures[0], recipe.pictures[500]);
    std::swap(recipe.rates[0], recipe.rates[500]);
    const std::string swapped = folder.File("swapped.ani");
    session.WriteCopy(swapped);
    MemoryStream afresh;
    // The recipe built from scratch and written to memory gives the bytes a saved file should
    // have.
    test::BuildCursor(recipe)->SaveToStream(afresh);
    EXPECT_EQ(test::Slurp(swapped), afresh.TakeBytes());
    // A thousand steps still hold only two frames: each distinct picture is stored once.
    EXPECT_EQ(session.Document().FrameCount(), 2);
}

TEST_F(SavingTest, DocumentsWithoutAFileGoThroughTheDialog)
{
    const std::string gifName = folder.File("walk.gif");
    const struct
    {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a new cursor", [&] { session.NewCursor(); }},
        {"a conversion",
         [&] {
             // Converts a built cursor under the gif name; that name must never become the save
             // target, as the last check shows.
             AdoptConversion(session, *test::BuildCursor({{0, 1, 2}}), gifName);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_FALSE(session.HasFile());
        prompts.saveDialogShown = false;
        // With no file to save set, the save dialog ends as cancelled.
        prompts.fileToSave.reset();
        EXPECT_FALSE(Save()) << "cancelled";
        EXPECT_TRUE(prompts.saveDialogShown);

        // substr(2) drops the leading "a " of the case name, giving "new cursor.ani" and
        // "conversion.ani".
        const std::string chosen = folder.File(std::string(c.what).substr(2) + ".ani");
        prompts.fileToSave = chosen;
        prompts.saveDialogShown = false;
        ASSERT_TRUE(Save());
        EXPECT_TRUE(prompts.saveDialogShown);
        EXPECT_TRUE(fs::exists(chosen));
        // Saved once, it has a file: the next save goes straight back to it.
        EXPECT_TRUE(session.HasFile());
        prompts.saveDialogShown = false;
        ASSERT_TRUE(Save());
        EXPECT_FALSE(prompts.saveDialogShown);
    }
    // Neither save wrote to the gif name the conversion came from.
    EXPECT_FALSE(fs::exists(gifName));
}

// Undoing an open gives the earlier document its own file back, so a plain save never writes
// one file's work over another.
TEST_F(SavingTest, UndoingAnOpenGivesTheEarlierDocumentItsFileName)
{
    const std::string first = Cursor("first.ani", {0});
    const std::string second = Cursor("second.ani", {1, 2});
    // The starting document is a new cursor with no file.
    session.NewCursor();
    ASSERT_TRUE(app.Open(first));
    ASSERT_TRUE(app.Open(second));

    // Undoing the second open brings back the first document and its name; one step, since
    // first.ani holds a single picture.
    session.Undo();
    EXPECT_EQ(session.saveFileName, first);
    EXPECT_EQ(session.Document().StepCount(), 1);
    // A second undo returns to the new cursor from before both opens.
    session.Undo();
    EXPECT_FALSE(session.HasFile()) << "the new cursor had none";
    session.Redo();
    session.Redo();
    EXPECT_EQ(session.saveFileName, second);

    // A save in between is the name the document had when it was left.
    const std::string copy = folder.File("copy.ani");
    // Saving under another name renames the current document to the copy.
    session.SaveAnimatedCursor(copy);
    // The undo goes back past the open of second.ani, and the redo after it brings back "copy",
    // the name that document had when it was left.
    session.Undo();
    EXPECT_EQ(session.saveFileName, first);
    session.Redo();
    EXPECT_EQ(session.saveFileName, copy);
    // An ordinary edit keeps the name.
    SetFrameLengthText(session, {}, "9");
    session.Undo();
    EXPECT_EQ(session.saveFileName, copy);
}

TEST_F(SavingTest, TheUnsavedChangesQuestionNamesTheFileAndSavesInPlace)
{
    const std::string horse = Cursor("horse.ani");
    ASSERT_TRUE(app.Open(horse));
    // An unmodified document is let go without a question.
    EXPECT_TRUE(app.MayDiscardChanges(DiscardReason::Closing)) << "nothing to ask";
    EXPECT_TRUE(prompts.questions.empty());

    SetFrameLengthText(session, {}, "7");
    prompts.answer = SaveChangesAnswer::Cancel;
    // Cancel refuses the discard, and the question's wording follows the reason given.
    EXPECT_FALSE(app.MayDiscardChanges(DiscardReason::Closing));
    EXPECT_EQ(prompts.questions.back(), "Save changes to horse.ani before closing?");
    EXPECT_FALSE(app.MayDiscardChanges(DiscardReason::Opening));
    EXPECT_EQ(prompts.questions.back(), "Save changes to horse.ani before opening another file?");

    const auto expected = ExpectedBytes();
    prompts.answer = SaveChangesAnswer::Save;
    // Answering Save writes the file in place without a dialog and then allows the discard.
    EXPECT_TRUE(app.MayDiscardChanges(DiscardReason::Closing));
    EXPECT_FALSE(prompts.saveDialogShown);
    EXPECT_EQ(test::Slurp(horse), expected);

    // Without a file, Save asks where; cancelling that keeps the work.
    session.NewCursor();
    // The answer is still Save, but with no file the save dialog shows, and with no file to save
    // set here it is cancelled, so the work is kept.
    EXPECT_FALSE(app.MayDiscardChanges(DiscardReason::NewCursor));
    EXPECT_EQ(prompts.questions.back(), "Save changes to Untitled before starting a new cursor?");
    EXPECT_TRUE(prompts.saveDialogShown);
}

TEST_F(SavingTest, WhichMenuCommandsCanRun)
{
    using enum MenuCommand;
    // Judging by the three contexts, the first field marks long work under way and the second a
    // selection.
    const MenuContext idle;
    const MenuContext selected{false, true};
    const MenuContext busy{true, true};
    const auto enabled = [&](MenuCommand command, const MenuContext& context) {
        return MenuCommandEnabled(command, app, context);
    };
    // Before any document: only what needs none.
    for (MenuCommand command : {NewCursor, Open, BrowseCursors, Quit, WelcomePage, About})
        EXPECT_TRUE(enabled(command, idle)) << static_cast<int>(command);
    // With no document open, every command here is off.
    for (MenuCommand command : {Save, SaveAs, Export, TestCursor, Undo, OpenRecent, AddFrame,
                                ChangeColors, PropertiesPage})
        EXPECT_FALSE(enabled(command, idle)) << static_cast<int>(command);

    ASSERT_TRUE(app.Open(Cursor("horse.ani")));
    for (MenuCommand command : {Save, SaveAs, AddFrame, Reverse, SetLength, OpenRecent})
        EXPECT_TRUE(enabled(command, idle)) << static_cast<int>(command);
    // Commands on the selected frames wait for a selection.
    for (MenuCommand command : {EditFrame, RemoveFrames, ExportFrame, MoveUp, Operation}) {
        EXPECT_FALSE(enabled(command, idle)) << static_cast<int>(command);
        EXPECT_TRUE(enabled(command, selected)) << static_cast<int>(command);
    }
    // Long work leaves only what changes nothing.
    for (MenuCommand command : {Open, Save, EditFrame, Undo, Redo})
        EXPECT_FALSE(enabled(command, busy)) << static_cast<int>(command);
    EXPECT_TRUE(enabled(ContextHelp, busy));

    // Undo and Redo follow the history and name its command.
    const MenuEntry& undo = *std::find_if(MenuEntries().begin(), MenuEntries().end(),
                                          [](const MenuEntry& e) { return e.command == Undo; });
    const MenuEntry& redo = *std::find_if(MenuEntries().begin(), MenuEntries().end(),
                                          [](const MenuEntry& e) { return e.command == Redo; });
    EXPECT_FALSE(enabled(Undo, idle));
    // With an empty history the text names no command, and after the edit it names "Set length".
    EXPECT_EQ(MenuCommandText(undo, app), "&Undo");
    SetFrameLengthText(session, {}, "7");
    EXPECT_TRUE(enabled(Undo, idle));
    EXPECT_EQ(MenuCommandText(undo, app), "&Undo Set length");
    session.Undo();
    EXPECT_TRUE(enabled(Redo, idle));
    EXPECT_EQ(MenuCommandText(redo, app), "&Redo Set length");
}

} // namespace
} // namespace quillaby
