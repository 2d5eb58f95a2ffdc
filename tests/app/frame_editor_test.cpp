// The Edit Frame tab's commands without a window: the editor command line, paste with its resize
// question, and the round trip through a real external program.
#include "app/frame_editor.h"

#include "app/command_boundary.h"
#include "app/image_editor.h"

#include "../imaging/test_frames.h"
#include "platform/bmp_codec.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace quillaby {
namespace {

namespace fs = std::filesystem;
using test::MakeFrame;
using test::Opaque;

// The table covers each way a setting becomes words: %s is replaced in place, even inside a word,
// and quotes around %s are dropped. With no %s the file is appended, a quoted program path stays
// whole, an empty setting gives the file alone, and %% gives one percent sign. Two %s, any other
// conversion and a lone % are refused.
TEST(ImageEditor, TheFileNameReplacesOnePercentSOrIsAppendedAndIsAlwaysOneArgument)
{
    using Words = std::vector<std::string>;
    // The file name holds blanks and double quotes, so any result that split it or kept quoting
    // characters would fail the comparison.
    const std::string file = "/my tmp/a \"b\".bmp"; // blanks and quotes stay inside one argument
    struct Case
    {
        const char* setting;
        std::optional<Words> expected; // nothing: the setting is refused
    };
    const Case cases[] = {
        {"paint %s", Words{"paint", file}},
        {"paint --open=%s --x", Words{"paint", "--open=" + file, "--x"}},
        {"paint \"%s\"", Words{"paint", file}},
        {"paint", Words{"paint", file}},
        {"\"/my tools/paint\" -n", Words{"/my tools/paint", "-n", file}},
        {"", Words{file}},
        {"paint 100%% %s", Words{"paint", "100%", file}},
        {"%s %s", std::nullopt},
        {"paint %d %s", std::nullopt},
        {"paint %n", std::nullopt},
        {"paint 50%", std::nullopt},
    };
    // A case with expected words must produce them exactly; a case without must throw Error, which
    // stands for the setting being refused.
    for (const Case& c : cases) {
        if (c.expected)
            EXPECT_EQ(EditorArguments(c.setting, file), *c.expected) << c.setting;
        else
            EXPECT_THROW(EditorArguments(c.setting, file), Error) << c.setting;
    }
}

// Words split on runs of blanks or tabs, and double quotes group a word and are removed. An empty
// pair of quotes yields an empty word, shell characters such as $( ), backquotes, | and > stay
// plain text, and a line of blanks gives no words.
TEST(ImageEditor, SplittingGroupsQuotedWordsAndGivesNothingElseAMeaning)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(SplitCommandLine("a  b\tc"), (Words{"a", "b", "c"}));
    EXPECT_EQ(SplitCommandLine("\"/my tools/paint\" \"/tmp/a b.png\""),
              (Words{"/my tools/paint", "/tmp/a b.png"}));
    EXPECT_EQ(SplitCommandLine("x \"\" y"), (Words{"x", "", "y"}));
    EXPECT_EQ(SplitCommandLine("rm $(echo hi); `id` | > *"),
              (Words{"rm", "$(echo", "hi);", "`id`", "|", ">", "*"}));
    EXPECT_EQ(SplitCommandLine("  "), Words{});
}

// A square frame of one opaque colour in the given format, used as the picture each test replaces
// or keeps.
std::unique_ptr<TKExIcon> Solid(PixelFormat format, int side, TColor color)
{
    return MakeFrame(format, side, side,
                     [color](int, int) { return std::optional(Opaque(color)); });
}

class FrameEditorTest : public ::testing::Test
{
protected:
    test::RecordingPrompts prompts;
    ProgramOptions options;
    // The editor is constructed with the prompts and options, so both are declared above it and
    // constructed first.
    FrameEditor editor{prompts, options};
};

TEST_F(FrameEditorTest, PasteWithoutAPictureSaysSoAndKeepsTheFrame)
{
    editor.SetFrame(*Solid(pf24bit, 8, clRed));
    // With nothing on the clipboard Paste fails through RunCommand, which returns false and
    // records the message in lastError; the red frame is left as it was.
    EXPECT_FALSE(RunCommand(prompts, [&] { editor.Paste(); }));
    EXPECT_EQ(prompts.lastError, texts::kClipboardNotBitmap);
    EXPECT_EQ(editor.Preview().Pixel(3, 3), Opaque(clRed));
}

TEST_F(FrameEditorTest, ALargerPictureAsksHowToResizeAndDontAskAgainSticksForTheRun)
{
    editor.SetFrame(*Solid(pf24bit, 32, clRed));
    prompts.clipboard = Bitmap32(64, 64, Opaque(clBlue));
    prompts.resizeAnswer = ResizeAnswer{ResizeOption::Stretch, true};
    ASSERT_TRUE(editor.Paste());
    ASSERT_EQ(prompts.resizeQuestions.size(), 1u);
    // The question gives the picture's size and then the frame's, 64 by 64 into 32 by 32; the
    // don't-ask answer clears askResizeMethod in the options.
    EXPECT_EQ(prompts.resizeQuestions[0], (std::array<int, 4>{64, 64, 32, 32}));
    EXPECT_FALSE(options.askResizeMethod);
    EXPECT_EQ(editor.Preview().Pixel(10, 10), Opaque(clBlue));

    // Once askResizeMethod is off, the remembered Stretch is applied without asking, even to a 16
    // by 16 picture smaller than the frame, which is enlarged to the full 32 by 32.
    prompts.clipboard = Bitmap32(16, 16, Opaque(clGreen));
    ASSERT_TRUE(editor.Paste());
    EXPECT_EQ(prompts.resizeQuestions.size(), 1u) << "not asked again";
    EXPECT_EQ(editor.Preview().Pixel(31, 31), Opaque(clGreen)) << "stretched to fit";
}

TEST_F(FrameEditorTest, CancellingTheResizeQuestionKeepsTheFrame)
{
    editor.SetFrame(*Solid(pf24bit, 32, clRed));
    prompts.clipboard = Bitmap32(64, 64, Opaque(clBlue));
    // No answer cancels the paste: Paste returns false and the frame keeps its red.
    prompts.resizeAnswer.reset();
    EXPECT_FALSE(editor.Paste());
    EXPECT_EQ(editor.Preview().Pixel(3, 3), Opaque(clRed));
}

TEST_F(FrameEditorTest, ATrueColourPictureIsReducedToAPaletteFramesFormat)
{
    editor.SetFrame(*Solid(pf8bit, 16, clRed));
    // The gradient's values change across x and y in steps of 16, giving up to 256 distinct
    // colours, and the paste keeps the frame 8-bit rather than widening its format.
    Bitmap32 gradient(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            gradient.SetPixel(x, y, MakeColor32(255, x * 16, y * 16, 99));
    prompts.clipboard = gradient;
    ASSERT_TRUE(editor.Paste());
    EXPECT_EQ(editor.Frame().GetPixelFormat(), pf8bit);
}

TEST_F(FrameEditorTest, CopyPutsThe32BitRenderingWithAlphaOnTheClipboard)
{
    auto frame = MakeFrame(
        pf32bit, 4, 4, [](int x, int) { return std::optional(MakeColor32(x * 60, 10, 20, 30)); });
    editor.SetFrame(*frame);
    editor.Copy();
    ASSERT_TRUE(prompts.clipboard);
    // At x = 2 the frame's first MakeColor32 argument is 2 times 60 = 120, and the clipboard pixel
    // there reads alpha 120, so Copy carries each pixel's alpha.
    EXPECT_EQ(AlphaOf32(prompts.clipboard->Pixel(2, 1)), 120);
}

class EditorRoundTrip : public FrameEditorTest
{
protected:
    // Each round trip starts from an 8 by 8 blue BMP on disk and a shell script that copies it
    // over the file named by its first argument. waitForPrograms makes EditImage return after the
    // script ends, and useDefaultEditor off makes editorCommand the program used.
    void SetUp() override
    {
        replacement = (folder / "blue.bmp").string();
        Bitmap blue(8, 8, pf24bit);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                blue.SetPixel(x, y, clBlue);
        const auto bytes = EncodeBmp(blue);
        std::ofstream(replacement, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        script = (folder / "my editor.sh").string();
        // Rewrites the file it is given, as a person in an editor would.
        std::ofstream(script) << "#!/bin/sh\ncp \"" << replacement << "\" \"$1\"\n";
        // fs::permissions replaces the mode by default, so the script ends up readable, writable
        // and executable by its owner only.
        fs::permissions(script, fs::perms::owner_all);
        prompts.waitForPrograms = true;
        options.useDefaultEditor = false;
        editor.SetFrame(*Solid(pf24bit, 8, clRed));
    }
    // No temporary frame file is left in the folder.
    bool NoTemporaryLeft() const
    {
        // rfind with position 0 is a prefix test, true for any name that starts with the frame
        // file prefix.
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            if (entry.path().filename().string().rfind("quillaby-frame-", 0) == 0)
                return false;
        return true;
    }

    // The folder's name holds a space, so the script and temporary file paths work only if each
    // stays one argument.
    test::TemporaryFolder folder{" with a space"};
    std::string replacement, script;
};

TEST_F(EditorRoundTrip, ThePictureTheEditorSavedBecomesTheFrame)
{
    // The folder has a space in it: the name stays one argument either way.
    for (const std::string& setting : {"\"" + script + "\" %s", "\"" + script + "\""}) {
        // The frame is reset to red on every pass, so the blue seen afterwards comes from that
        // pass's edit.
        editor.SetFrame(*Solid(pf24bit, 8, clRed));
        options.editorCommand = setting;
        ASSERT_TRUE(editor.EditImage(folder.Path().string()))
            << setting << ": " << prompts.lastError;
        // The program started is the script's path with the setting's quotes removed; started
        // keeps every start, so front() is the first pass's.
        EXPECT_EQ(prompts.started.front(), script);
        EXPECT_EQ(editor.Preview().Pixel(4, 4), Opaque(clBlue)) << setting;
        EXPECT_TRUE(NoTemporaryLeft());
    }
}

TEST_F(EditorRoundTrip, CancelOrABadCommandLineKeepsTheFrameAndDeletesTheFile)
{
    options.editorCommand = "\"" + script + "\"";
    // Declining the confirmation ends the edit before the script runs: EditImage returns false,
    // the red frame is kept and the temporary file removed.
    prompts.confirmAnswer = false;
    EXPECT_FALSE(editor.EditImage(folder.Path().string()));
    EXPECT_EQ(editor.Preview().Pixel(4, 4), Opaque(clRed));
    EXPECT_TRUE(NoTemporaryLeft());

    // A setting that EditorArguments refuses surfaces as a message containing "is not valid",
    // again with the frame and folder unchanged.
    options.editorCommand = "%s %s";
    prompts.confirmAnswer = true;
    EXPECT_FALSE(RunCommand(prompts, [&] { editor.EditImage(folder.Path().string()); }));
    EXPECT_NE(prompts.lastError.find("is not valid"), std::string::npos) << prompts.lastError;
    EXPECT_EQ(editor.Preview().Pixel(4, 4), Opaque(clRed));
    EXPECT_TRUE(NoTemporaryLeft());

    // A program that cannot be started is named in the error message, and the temporary file is
    // still removed.
    options.editorCommand = "/nonexistent/editor";
    EXPECT_FALSE(RunCommand(prompts, [&] { editor.EditImage(folder.Path().string()); }));
    EXPECT_NE(prompts.lastError.find("/nonexistent/editor"), std::string::npos);
    EXPECT_TRUE(NoTemporaryLeft());
}

} // namespace
} // namespace quillaby
