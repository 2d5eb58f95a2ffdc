// Real cursor files that nobody on this project wrote, several damaged: each loads or is refused
// with one of the readers' own messages, and every animated cursor that loads survives saving.
#include "byte_fixtures.h"

#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/stream.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// The files of one corpus folder in name order; none when the folder is missing.
std::vector<fs::path> CorpusFiles(const char* folder)
{
    std::vector<fs::path> files;
    const fs::path dir = fs::path(QUILLABY_CORPUS_DIR) / folder;
    std::error_code error;
    if (!fs::is_directory(dir, error))
        return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The messages each reader gives for damaged or unsupported files: exact texts, and texts that
// end in a detail (a position, the PNG library's reason).
struct Messages
{
    std::vector<std::string> exact;
    std::vector<std::string> prefixes;

    bool Contains(const std::string& message) const
    {
        return std::find(exact.begin(), exact.end(), message) != exact.end() ||
               std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const std::string& p) { return message.rfind(p, 0) == 0; });
    }
};

const Messages& AniMessages()
{
    static const Messages messages = [] {
        Messages m;
        for (const char* detail :
             {"Error reading header data", "Invalid animated cursor file",
              "This ANI file appears to be truncated", "Missing required ACON chunk",
              "This ANI file contains a truncated SEQ chunk",
              "This ANI file contains a truncated RATE chunk",
              "This ANI file contains a truncated ANIH chunk", "Cannot read ANIH chunk",
              "This ANI file does not contain any icon frame (ANIH)", "Cannot read LIST chunk",
              "Cannot read INFO chunk", "Cannot read INAM chunk", "Cannot read IART chunk",
              "Stream read error"})
            m.exact.push_back(AniReadText(detail));
        // Frame decoding errors pass through unwrapped, but for a frame's unusable PNG.
        m.exact.insert(m.exact.end(),
                       {"Pixel Format Not Valid for Icons or Cursors", "Stream read error"});
        m.prefixes.push_back("Error while reading .ANI file: \"Error reading RIFF chunk at ");
        m.prefixes.push_back("Error while reading .ANI file: \"Frame ");
        return m;
    }();
    return messages;
}

Messages IconMessages(const char* wrongType)
{
    return {{wrongType, "Stream read error", "Pixel Format Not Valid for Icons or Cursors",
             "Range check error"},
            {"The PNG picture cannot be read: "}};
}

// Loads every file with `load`; a refusal must carry one of `messages`. Returns how many loaded.
int LoadEach(const std::vector<fs::path>& files, const Messages& messages,
             const std::function<void(const fs::path&)>& load)
{
    int loaded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        try {
            load(file);
        }
        catch (const Error& e) {
            EXPECT_TRUE(messages.Contains(e.what())) << e.what();
            continue;
        }
        ++loaded;
    }
    return loaded;
}

void ExpectSameSteps(const TKAniCur& original, const TKAniCur& saved)
{
    ASSERT_EQ(saved.StepCount(), original.StepCount());
    EXPECT_EQ(saved.HotspotX(), original.HotspotX());
    EXPECT_EQ(saved.HotspotY(), original.HotspotY());
    for (int step = 0; step < original.StepCount(); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        EXPECT_EQ(saved.StepRate(step), original.StepRate(step));
        Bitmap32 before, after;
        original.StepFrame(step).ToBitmap32(before);
        saved.StepFrame(step).ToBitmap32(after);
        EXPECT_EQ(after.Width(), before.Width());
        EXPECT_EQ(after.Height(), before.Height());
        EXPECT_TRUE(after.Pixels() == before.Pixels());
        // Every image, its size, hotspot and bytes.
        EXPECT_EQ(saved.StepFrame(step).Encode(), original.StepFrame(step).Encode());
    }
}

// Saving as the application does, then reading back, gives the same animation; a document that
// loaded must not fail here.
void ExpectSavePathKeepsTheSteps(const TKAniCur& doc)
{
    try {
        auto saved = BuildSavedDocument(doc, doc.Title, doc.Author, std::nullopt);
        MemoryStream stream;
        saved->SaveToStream(stream);
        stream.SetPosition(0);
        TKAniCur back;
        back.LoadFromStream(stream);
        EXPECT_EQ(back.Title, doc.Title);
        EXPECT_EQ(back.Author, doc.Author);
        ExpectSameSteps(doc, back);
    }
    catch (const Error& e) {
        ADD_FAILURE() << "the save path failed: " << e.what();
    }
}

TEST(Corpus, AnimatedCursorsLoadAndSurviveTheSavePath)
{
    const std::vector<fs::path> files = CorpusFiles("ani");
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    const int loaded = LoadEach(files, AniMessages(), [](const fs::path& path) {
        MemoryStream in(ReadWholeFile(path.string()));
        TKAniCur doc;
        doc.LoadFromStream(in);
        EXPECT_GT(doc.FrameCount(), 0);
        ExpectSavePathKeepsTheSteps(doc);
    });
    EXPECT_GT(loaded, 0);
}

// FNV-1a over the red, green, blue and alpha bytes of each pixel, row by row.
std::uint64_t HashRgba(const Bitmap32& picture, std::uint64_t hash)
{
    for (Color32 c : picture.Pixels())
        for (int byte : {RedOf32(c), GreenOf32(c), BlueOf32(c), AlphaOf32(c)})
            hash = (hash ^ static_cast<std::uint64_t>(byte)) * 0x100000001B3ull;
    return hash;
}

// The frames of every cursor whose frames are PNG images show what Pillow decodes from those
// PNGs (the hashes were taken over Pillow's RGBA pixels of all frames), and keep them once
// written back as bitmap frames.
// The save path holds one copy of the pictures, not two: a frame whose encoding reads back as
// it was keeps sharing its record with the open document.
TEST(Corpus, SavePathSharesThePicturesItDoesNotChange)
{
    const fs::path file = fs::path(QUILLABY_CORPUS_DIR) / "ani" / "w93-coin.ani";
    if (!fs::exists(file))
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    TKAniCur doc;
    doc.LoadFromFile(file.string());
    const auto saved = BuildSavedDocument(doc, doc.Title, doc.Author, std::nullopt);
    ASSERT_EQ(saved->StepCount(), doc.StepCount());
    for (int step = 0; step < doc.StepCount(); ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(saved->StepFrame(step).Images()[0], doc.StepFrame(step).Images()[0]);
    }
}

TEST(Corpus, PngFramesShowThePixelsOfTheirPng)
{
    struct Row
    {
        const char* file;
        int frames;
        int side;
        std::uint64_t hash;
        // Frames of several images keep each as it came; a one-image frame becomes a bitmap.
        bool keptAsPng = false;
    };
    const Row rows[] = {
        {"kheel-working_in_background.ani", 4, 32, 0x0e64d4f6d1f53825ull, true},
        {"knights-diderich-link.ani", 6, 256, 0x1061e206760077abull},
        {"knights-diderich-vert.ani", 6, 256, 0x88c979981bce3811ull},
        {"twilight-wait.ani", 23, 32, 0x122554ac2836b42full},
    };
    const fs::path dir = fs::path(QUILLABY_CORPUS_DIR) / "ani";
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    auto hashFrames = [](const TKAniCur& doc) {
        std::uint64_t hash = 0xCBF29CE484222325ull;
        for (const auto& frame : doc.Frames) {
            Bitmap32 picture;
            frame->ToBitmap32(picture);
            hash = HashRgba(picture, hash);
        }
        return hash;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        MemoryStream in(ReadWholeFile((dir / row.file).string()));
        TKAniCur doc;
        doc.LoadFromStream(in);
        ASSERT_EQ(doc.FrameCount(), row.frames);
        EXPECT_TRUE(doc.LoadReport.ErrorFrames.empty());
        for (const auto& frame : doc.Frames) {
            EXPECT_EQ(frame->GetPixelFormat(), pf32bit);
            EXPECT_EQ(frame->GetWidth(), row.side);
            EXPECT_EQ(frame->GetHeight(), row.side);
        }
        EXPECT_EQ(hashFrames(doc), row.hash);

        MemoryStream saved;
        doc.SaveToStream(saved);
        saved.SetPosition(0);
        TKAniCur back;
        back.LoadFromStream(saved);
        for (const auto& frame : back.Frames)
            EXPECT_EQ(frame->Image().IsPng, row.keptAsPng);
        EXPECT_EQ(hashFrames(back), row.hash);
    }
}

// Every image of a loaded icon or cursor can be shown.
void ShowEveryImage(TKExIconCursor& picture)
{
    for (int i = 0; i < picture.ImageCount(); ++i) {
        picture.SetImageIndex(i);
        Bitmap32 shown;
        picture.ToBitmap32(shown);
        EXPECT_EQ(shown.Width(), picture.GetWidth());
    }
}

TEST(Corpus, CursorFilesLoadOrAreRefused)
{
    const std::vector<fs::path> files = CorpusFiles("cur");
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    const int loaded = LoadEach(files, IconMessages("Invalid cursor"), [](const fs::path& path) {
        TKExCursor cursor;
        cursor.LoadFromFile(path.string());
        ShowEveryImage(cursor);
    });
    EXPECT_GT(loaded, 0);
}

TEST(Corpus, IconFilesLoadOrAreRefused)
{
    const std::vector<fs::path> files = CorpusFiles("ico");
    if (files.empty())
        GTEST_SKIP() << "no corpus at " << QUILLABY_CORPUS_DIR;
    const int loaded =
        LoadEach(files, IconMessages("Invalid Icon or Cursor"), [](const fs::path& path) {
            MemoryStream in(ReadWholeFile(path.string()));
            TKExIcon icon;
            icon.LoadFromStream(in);
            ShowEveryImage(icon);
        });
    EXPECT_GT(loaded, 0);
}

} // namespace
} // namespace quillaby
