/*
 * Checks the unpacking of theme archives against real tar.gz and zip files written with libarchive
 * during the test. Each test writes an archive into its own temporary folder, builds an
 * UnpackedArchive from it, and checks the unpacked folder, its warnings or the Error it throws.
 * The fixture points TMPDIR at a "tmp" subfolder and restores it afterwards, so every test can
 * confirm that nothing was left there once the UnpackedArchive is gone. The missing-module test
 * has to come first in the file, because the archive module is loaded only once per run.
 */
#include "import/archive.h"

#include "platform/errors.h"
#include "support/temporary_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// One archive member to write; `content` is used only by file and link kinds.
struct Entry
{
    std::string name;
    // WriteArchive also accepts 'u', a file written without a size in its header; any letter it
    // does not handle, 'p' included, becomes a FIFO.
    char kind;                // 'f' file, 'd' folder, 'l' link, 'h' hard link, 'p' FIFO
    std::string content = {}; // a file's bytes; a link's target
};

// Writes the entries as a tar.gz or a zip, the two kinds themes come in.
void WriteArchive(const std::string& path, const std::vector<Entry>& entries, bool zip)
{
    // Zip writes entries unfiltered; the tar branch uses restricted pax with a gzip filter, giving
    // a .tar.gz.
    archive* a = archive_write_new();
    if (zip) {
        archive_write_set_format_zip(a);
    } else {
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    }
    // A failed ASSERT here returns only from this helper, but it still marks the calling test as
    // failed.
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, 0644);
        switch (e.kind) {
        case 'f':
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
            break;
        case 'u': // a file whose header does not say its size, as zip streams write them
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_unset_size(entry);
            break;
        case 'd':
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case 'l':
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.content.c_str());
            break;
        // A hard link is a regular-file header that names its target and carries no size or data.
        case 'h':
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.content.c_str());
            break;
        default:
            archive_entry_set_filetype(entry, AE_IFIFO);
        }
        archive_write_header(a, entry);
        // Only the two file kinds carry data; folders, links, hard links and FIFOs are headers
        // only.
        if (e.kind == 'f' || e.kind == 'u')
            archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Returns the file's bytes unchanged; a missing or unreadable file gives an empty string.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Unpacking happens under TMPDIR, pointed at a folder of the test's so what stays is seen.
class Archives : public ::testing::Test
{
protected:
    // The old TMPDIR is saved before it is overwritten, so TearDown can put it back.
    void SetUp() override
    {
        fs::create_directories(dir / "tmp");
        const char* old = std::getenv("TMPDIR");
        if (old)
            saved = old;
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    }
    // Restores the original value, or unsets TMPDIR if it was unset, so later tests and suites see
    // the environment as it was.
    void TearDown() override
    {
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // The check each test makes after its UnpackedArchive is destroyed: true only if the unpacking
    // left no file behind.
    bool TemporaryEmpty() const { return fs::is_empty(dir / "tmp"); }

    test::TemporaryFolder dir;
    // Empty when TMPDIR was unset before the test.
    std::optional<std::string> saved;
};

// First of the file: the module is loaded once a run, so this must come before any unpacking.
TEST_F(Archives, AMissingArchiveModuleIsAClearErrorThatLeavesNothingBehind)
{
    const std::string zip = (dir / "Kiwi.zip").string();
    WriteArchive(zip, {{"Kiwi/index.theme", 'f', "[Icon Theme]\n"}}, true);
    ::setenv("QUILLABY_ARCHIVE_MODULE", (dir / "absent.so").c_str(), 1);
    // Stays empty if no Error is thrown, so both HasSubstr checks below fail in that case.
    std::string message;
    try {
        UnpackedArchive unpacked(zip);
    }
    catch (const Error& error) {
        message = error.what();
    }
    ::unsetenv("QUILLABY_ARCHIVE_MODULE");
    EXPECT_THAT(message, testing::HasSubstr("archive module"));
    EXPECT_THAT(message, testing::HasSubstr("absent.so"));
    EXPECT_TRUE(TemporaryEmpty());
}

TEST_F(Archives, UnpackAThemeWithItsLinksAndRemoveItAfterwards)
{
    // "default" and "arrow" stay inside the theme; "out" climbs above it, "root" is absolute,
    // "hash" passes through "..", and "pipe" is a FIFO. All four are expected to be dropped with a
    // warning.
    const std::vector<Entry> theme = {
        {"Kiwi/", 'd'},
        {"Kiwi/index.theme", 'f', "[Icon Theme]\nName=Kiwi\n"},
        {"Kiwi/cursors/left_ptr", 'f', "arrow bytes"},
        {"Kiwi/cursors/default", 'l', "left_ptr"},
        {"Kiwi/cursors/arrow", 'h', "Kiwi/cursors/left_ptr"},
        {"Kiwi/cursors/hash", 'l', "./sub/../left_ptr"},
        {"Kiwi/cursors/out", 'l', "../../../../etc/passwd"},
        {"Kiwi/cursors/root", 'l', "/etc/passwd"},
        {"Kiwi/pipe", 'p'},
    };
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip" : "tar.gz");
        const std::string path = dir.File(zip ? "Kiwi.zip" : "Kiwi.tar.gz");
        // zip keeps neither hard links nor FIFOs.
        std::vector<Entry> entries;
        for (const Entry& e : theme)
            if (!zip || (e.kind != 'h' && e.kind != 'p'))
                entries.push_back(e);
        WriteArchive(path, entries, zip);
        {
            // The inner block ends the UnpackedArchive's lifetime before the TemporaryEmpty check
            // below.
            const UnpackedArchive unpacked(path);
            const fs::path folder = unpacked.Folder();
            EXPECT_EQ(folder.filename(), "Kiwi");
            EXPECT_EQ(Read(folder / "cursors/default"), "arrow bytes");
            EXPECT_TRUE(fs::is_symlink(folder / "cursors/default"));
            if (!zip) {
                EXPECT_EQ(Read(folder / "cursors/arrow"), "arrow bytes");
            }
            // symlink_status is used so that a dangling link still counts as existing.
            for (const char* left : {"cursors/out", "cursors/root", "cursors/hash", "pipe"})
                EXPECT_FALSE(fs::exists(fs::symlink_status(folder / left))) << left;
            std::string warnings;
            for (const std::string& w : unpacked.Warnings())
                warnings += w + "\n";
            EXPECT_NE(warnings.find("cursors/out is left out: it links to"), std::string::npos)
                << warnings;
            // Tar gives four warnings (out, root, hash, pipe); zip has no FIFO, so it gives three.
            EXPECT_EQ(unpacked.Warnings().size(), zip ? 3u : 4u) << warnings;
        }
        EXPECT_TRUE(TemporaryEmpty());
    }
}

TEST_F(Archives, RefuseWhatWouldWriteOutsideOrTooMuch)
{
    const std::string big(600, 'x');
    const struct
    {
        const char* name;
        std::vector<Entry> entries;
        const char* error;
    } cases[] = {
        {"through ..", {{"a/../../escape", 'f', "x"}}, "names a place outside"},
        {"from the root", {{"/tmp/escape", 'f', "x"}}, "names a place outside"},
        {"a drive", {{"C:\\escape", 'f', "x"}}, "names a place outside"},
        {"beneath a link",
         {{"here", 'l', "."}, {"here/x", 'f', "x"}},
         "holds \"here/x\" beneath a link"},
        {"an entry too large", {{"a", 'f', std::string(1500, 'x')}}, "larger than the 1000 bytes"},
        {"a zip entry too large, written as a stream",
         {{"a", 'u', std::string(1500, 'x')}},
         "larger than the 1000 bytes"},
        {"too much in all", {{"a", 'f', big}, {"b", 'f', big}}, "unpacks to more than 1000 bytes"},
        {"too many entries",
         {{"1", 'f'}, {"2", 'f'}, {"3", 'f'}, {"4", 'f'}, {"5", 'f'}},
         "more than 4 entries"},
    };
    // Small limits let small archives trip each one: 1500 bytes is over the 1000-byte entry limit;
    // two 600-byte files (1200 bytes) pass the entry limit but break the total; five entries are
    // one more than four.
    ArchiveLimits limits;
    limits.entryBytes = 1000;
    limits.totalBytes = 1000;
    limits.entries = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the streamed case is written as a zip; every other case is a tar.gz.
        const bool zip = c.entries.front().kind == 'u';
        const std::string path = dir.File(zip ? "bad.zip" : "bad.tar.gz");
        WriteArchive(path, c.entries, zip);
        try {
            UnpackedArchive unpacked(path, limits);
            // Reached only if the constructor accepted the archive.
            ADD_FAILURE() << "unpacked";
        }
        catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_TRUE(TemporaryEmpty());
        // No entry may have been written into the test folder under the name "escape".
        EXPECT_FALSE(fs::exists(dir / "escape"));
    }
    // Text under a .zip name must still be refused.
    std::ofstream(dir / "text.zip") << "not an archive";
    EXPECT_THROW(UnpackedArchive(dir.File("text.zip")), Error);
    // The extension test ignores case and accepts .tgz, but rejects .ani and a bare "tar" with no
    // dot.
    EXPECT_TRUE(IsArchiveName("a/Theme.TAR.XZ") && IsArchiveName("t.tgz") &&
                IsArchiveName("t.zip") && !IsArchiveName("t.ani") && !IsArchiveName("tar"));
}

} // namespace
} // namespace quillaby
