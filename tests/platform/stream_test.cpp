/*
 * Tests the platform's byte streams and file helpers. It covers a memory stream's little-endian
 * reads, short reads and growth on writes, and the writer that writes to a temporary file and
 * replaces the target only on Commit. It also covers the guarded file readers, the lookup of a
 * plain name inside a folder, and the removal of temporary files. SafeFileWriterTest gives each
 * test an empty folder of its own, removed in TearDown, so counting that folder's entries shows
 * whether anything was left behind. The POSIX-only cases check permissions, owners, links, the
 * name-length limit, a full 1 MB tmpfs and a forked child.
 */
#define QUILLABY_PROBE_ELSEWHERE
#include "../allocation_probe.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillaby {
namespace {

namespace fs = std::filesystem;

TEST(MemoryStream, ReadsWhatIsThereAndRaisesTheReadErrorBeyond)
{
    MemoryStream stream(std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    // The bytes 01 02 03 04 are read low byte first and give 0x04030201, which leaves the position
    // at 4 with one byte still to read.
    EXPECT_EQ(stream.ReadU32(), 0x04030201u);
    std::uint8_t b[2];
    // Read reports how many bytes it got and does not throw: asking for 2 with 1 left gives 1.
    EXPECT_EQ(stream.Read(b, 2), 1u);
    stream.SetPosition(3);
    try {
        // ReadBuffer needs the full count. From position 3 only 2 of the 4 bytes exist, so it must
        // throw, and reaching FAIL means it did not.
        stream.ReadBuffer(b, 4);
        FAIL();
    }
    catch (const StreamReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    // A seek past the end is allowed and reads nothing.
    stream.SetPosition(100);
    EXPECT_EQ(stream.Read(b, 1), 0u);
    EXPECT_EQ(stream.Remaining(), 0);
}

TEST(MemoryStream, WritingPastTheEndGrowsIt)
{
    MemoryStream stream;
    // On an empty stream, the write at position 2 has to fill the gap first, which gives 00 00 EF
    // BE with 0xBEEF stored low byte first.
    stream.SetPosition(2);
    stream.WriteU16(0xBEEF);
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{0, 0, 0xEF, 0xBE}));
}

class SafeFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random seed and the test name together keep the folders of different tests and runs
        // apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("quillaby-writer-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Slurp(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        // istreambuf_iterator copies raw bytes, whitespace included. A file that cannot be opened
        // yields an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The whole save path, write then Commit, used by the tests that check what a finished save
    // leaves behind.
    static void Save(const std::filesystem::path& target, const std::string& text)
    {
        SafeFileWriter writer(target.string());
        writer.Write(text.data(), text.size());
        writer.Commit();
    }
    std::filesystem::path m_dir;
};

TEST_F(SafeFileWriterTest, AnUncommittedWriteLeavesTheOldFileAndNoLitter)
{
    const auto target = m_dir / "cursor.ani";
    std::ofstream(target) << "old";
    {
        // This writer is destroyed at the closing brace without Commit, so its output must be
        // dropped.
        SafeFileWriter writer(target.string());
        writer.Out().WriteBuffer("new!", 4);
    }
    EXPECT_EQ(Slurp(target), "old");
    // One entry, cursor.ani, means the uncommitted temporary file was removed as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);

    SafeFileWriter writer(target.string());
    writer.Out().WriteBuffer("new!", 4);
    writer.Commit();
    EXPECT_EQ(Slurp(target), "new!");
}

TEST_F(SafeFileWriterTest, AMissingFolderIsAClearError)
{
    const auto target = m_dir / "no-such-folder" / "cursor.ani";
    try {
        SafeFileWriter writer(target.string());
        FAIL();
    }
    catch (const FileError& e) {
        // The check uses find because the message starts with the quoted path and may carry the
        // system's reason after it.
        EXPECT_NE(std::string(e.what()).find("Cannot create file \"" + target.string() + "\""),
                  std::string::npos)
            << e.what();
    }
}

#if !defined(_WIN32)
// Saving over a file replaces it; what the file was (its permissions, its owner, the link it
// was reached through) stays.
TEST_F(SafeFileWriterTest, TheNewFileKeepsThePermissionBitsOfTheOldOne)
{
    const auto target = m_dir / "cursor.ani";
    // Each mode is set on the old file before the save. Reading it back afterwards shows that the
    // new file took the old mode rather than a default one.
    for (const fs::perms mode :
         {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0664)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::ofstream(target) << "old";
        fs::permissions(target, mode);
        Save(target, "new");
        EXPECT_EQ(Slurp(target), "new");
        EXPECT_EQ(fs::status(target).permissions(), mode);
    }
}

TEST_F(SafeFileWriterTest, TheNewFileKeepsTheOwnerWhenWeMayGiveIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged user can give a file to another owner";
    const auto target = m_dir / "cursor.ani";
    std::ofstream(target) << "old";
    // The ids are arbitrary numbers and need no matching user or group.
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    Save(target, "new");
    struct stat after
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 8765u);
}

TEST_F(SafeFileWriterTest, WritesThroughSymbolicLinksToTheirTarget)
{
    fs::create_directories(m_dir / "themes");
    fs::create_directories(m_dir / "desk");
    const auto real = m_dir / "themes" / "busy.ani";
    std::ofstream(real) << "old";
    const struct
    {
        const char* what;
        fs::path link;
        fs::path pointsTo;
    } rows[] = {
        {"relative, other folder", m_dir / "desk" / "rel.ani", "../themes/busy.ani"},
        {"absolute", m_dir / "desk" / "abs.ani", real},
        {"link to a link", m_dir / "chain.ani", "desk/rel.ani"},
    };
    // Rows run in order because the third link points at the first one (desk/rel.ani, then
    // ../themes/busy.ani), so it resolves in two hops.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::create_symlink(row.pointsTo, row.link);
        Save(row.link, row.what);
        EXPECT_TRUE(fs::is_symlink(row.link));
        // The link itself must be unchanged: same kind, same stored text, so the save went to the
        // file at its end.
        EXPECT_EQ(fs::read_symlink(row.link), row.pointsTo);
        EXPECT_EQ(Slurp(real), row.what);
    }
    // A dangling link comes to life: the file it names is created.
    fs::create_symlink("themes/new.ani", m_dir / "dangling.ani");
    Save(m_dir / "dangling.ani", "made");
    EXPECT_TRUE(fs::is_symlink(m_dir / "dangling.ani"));
    EXPECT_EQ(Slurp(m_dir / "themes" / "new.ani"), "made");
    // No temporary file is left in any of the folders.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir))
        EXPECT_NE(entry.path().filename().string().rfind(".qb", 0), 0u) << entry.path();
}

TEST_F(SafeFileWriterTest, OtherHardLinksKeepTheOldContent)
{
    // What the README says: the saved name gets a new file, other names keep the old one.
    const auto target = m_dir / "cursor.ani";
    std::ofstream(target) << "old";
    // The hard link shares the file's data, so it shows whether the save rewrote that data in
    // place.
    fs::create_hard_link(target, m_dir / "other.ani");
    Save(target, "new");
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Slurp(m_dir / "other.ani"), "old");
}

TEST_F(SafeFileWriterTest, NamesUpToTheLimitOfTheFileSystemWork)
{
    // pathconf gives the longest name, in bytes, that one path component may have in this folder.
    const long limit = ::pathconf(m_dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 4);
    // limit - 4 letters plus ".ani" (4 bytes) is exactly limit bytes, for example 251 + 4 = 255.
    const auto longest = m_dir / (std::string(static_cast<std::size_t>(limit) - 4, 'n') + ".ani");
    Save(longest, "fits");
    EXPECT_EQ(Slurp(longest), "fits");

    // One byte more is refused at once, naming the file and the reason, and leaves nothing.
    const auto tooLong = m_dir / (std::string(static_cast<std::size_t>(limit) - 3, 'n') + ".ani");
    try {
        SafeFileWriter writer(tooLong.string());
        FAIL();
    }
    catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(tooLong.string()), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("File name too long"), std::string::npos) << e.what();
    }
    // Only the longest-named file remains, so the refused name left no temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
}

// A file system of 1 MB, where the test may mount one; unmounted and removed afterwards.
class SmallDisk
{
public:
    explicit SmallDisk(const fs::path& at) : m_path(at)
    {
        fs::create_directories(at);
        // mount needs privileges. When it fails, m_mounted stays false and the test skips; the
        // created folder is removed with the rest in TearDown.
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk()
    {
        // Only a mount this object made is undone.
        if (m_mounted)
            ::umount(m_path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    fs::path m_path;
    bool m_mounted = false;
};

TEST_F(SafeFileWriterTest, AFullDiskIsAClearErrorAndKeepsTheOldFile)
{
    SmallDisk disk(m_dir / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs privileges)";
    const auto target = m_dir / "disk" / "cursor.ani";
    std::ofstream(target) << "old";
    // 2 << 20 is 2 MiB, twice the disk's size, so the data cannot fit however the writer buffers
    // it.
    const std::vector<std::uint8_t> tooMuch(2 << 20, 0x5A);
    try {
        SafeFileWriter writer(target.string());
        writer.Write(tooMuch);
        writer.Commit();
        FAIL();
    }
    catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"" + target.string() + "\". No space left on device");
    }
    EXPECT_EQ(Slurp(target), "old");
    // The single entry is the old cursor.ani, so the failed save removed its temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "disk"), {}), 1);
}
#endif

TEST_F(SafeFileWriterTest, AFolderOrAReadOnlyFileIsRefusedBeforeAnythingIsWritten)
{
    fs::create_directories(m_dir / "folder.ani");
    const auto readOnly = m_dir / "locked.ani";
    std::ofstream(readOnly) << "old";
    fs::permissions(readOnly, fs::perms(0444));
    for (const auto& target : {m_dir / "folder.ani", readOnly}) {
        SCOPED_TRACE(target.string());
        // Both targets must be refused by the constructor itself, before any byte is written.
        EXPECT_THROW(SafeFileWriter writer(target.string()), FileError);
    }
    EXPECT_EQ(Slurp(readOnly), "old");
    // The two entries are folder.ani and locked.ani; any third would be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 2);
}

#if !defined(_WIN32)
// What a reader is handed instead of a file: each refused by name before anything is read, so
// none hangs, grows without end or costs memory in proportion to its stated size.
TEST_F(SafeFileWriterTest, ReadingRefusesWhatIsNotASmallRegularFile)
{
    const fs::path small = m_dir / "small.ani";
    std::ofstream(small, std::ios::binary) << "RIFF";
    const fs::path fifo = m_dir / "fifo.ani";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = m_dir / "sparse.gif";
    std::ofstream(sparse, std::ios::binary) << "GIF89a";
    // Only 6 bytes are written, so the check must go by the size the file states, not by what it
    // holds.
    fs::resize_file(sparse, kMaxInputFileBytes + 1); // as `truncate -s` makes it: no blocks
    const fs::path zero = m_dir / "zero.ani";
    // Reading through this link would never reach an end, so the file's kind has to be checked
    // first.
    fs::create_symlink("/dev/zero", zero);
    const struct
    {
        fs::path path;
        std::string message; // empty: read
    } rows[] = {
        {small, ""},
        {fifo, "Cannot open file \"" + fifo.string() + "\". It is not a regular file."},
        {zero, "Cannot open file \"" + zero.string() + "\". It is not a regular file."},
        {sparse, "Cannot open file \"" + sparse.string() + "\". It is " +
                     std::to_string(kMaxInputFileBytes + 1) + " bytes long; files of more than " +
                     std::to_string(kMaxInputFileBytes) + " bytes are not read."},
        {m_dir, "Cannot open file \"" + m_dir.string() + "\". Is a directory"},
    };
    // Every row is tried with both readers. The head read asks for 2 bytes; "RIFF" read whole
    // gives 4.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.string());
        for (const bool headOnly : {false, true}) {
            // The probe watches the read. The bound below, 1 << 16 = 65536 bytes, keeps the reader
            // from allocating by the sparse file's stated size.
            test::AllocationProbe probe;
            try {
                const auto bytes = headOnly ? ReadFileHead(row.path.string(), 2)
                                            : ReadWholeFile(row.path.string());
                // Only the small file has an empty message, so reaching this line for any other
                // row fails.
                EXPECT_EQ(row.message, "");
                EXPECT_EQ(bytes.size(), headOnly ? 2u : 4u);
            }
            catch (const FileError& e) {
                EXPECT_EQ(e.what(), row.message);
            }
            EXPECT_LT(probe.PeakBytes(), 1 << 16);
        }
    }
    // A caller's own limit is stated the same way.
    EXPECT_THROW(ReadWholeFile(small.string(), 3), FileError);
}

// A name from a file may only name a file of its folder, wherever its links lead.
TEST_F(SafeFileWriterTest, AFileInAFolderIsOnlyAPlainNameThatStaysThere)
{
    const fs::path folder = m_dir / "folder";
    const fs::path outside = m_dir / "outside";
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    for (const fs::path& file : {folder / "a.png", folder / "sub" / "b.png", outside / "s.png"})
        std::ofstream(file) << "x";
    // near.png stays in the folder; far.png and farRelative.png lead outside it, and door is a
    // folder link that leads outside.
    fs::create_symlink("a.png", folder / "near.png");
    fs::create_symlink(outside / "s.png", folder / "far.png");
    fs::create_symlink("../outside/s.png", folder / "farRelative.png");
    fs::create_symlink(outside, folder / "door");
    const struct
    {
        std::string name;
        bool accepted;
    } rows[] = {
        {"a.png", true},
        {"near.png", true},
        {"sub/b.png", false},
        {"../outside/s.png", false},
        {(outside / "s.png").string(), false},
        {"far.png", false},
        {"farRelative.png", false},
        {"door/s.png", false},
        {"sub", false},
        {"..", false},
        {".", false},
        {"", false},
        {"missing.png", false},
        {std::string("a.png\0x", 7), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = FileInFolder(folder.string(), row.name);
        EXPECT_EQ(found.has_value(), row.accepted);
        if (found) {
            // An accepted name comes back as a path whose parent is the canonical folder, even
            // when it was reached through a link.
            EXPECT_EQ(fs::path(*found).parent_path(), fs::canonical(folder));
        }
    }
}

// The temporary files of writers in progress are what a stopping signal removes; finished
// and abandoned ones are not listed any more.
TEST_F(SafeFileWriterTest, ASignalRemovesOnlyTheTemporariesInProgress)
{
    Save(m_dir / "done.txt", "done");
    {
        SafeFileWriter abandoned((m_dir / "abandoned.txt").string());
    }
    // The removal is what a dying process does, and it leaves the names it removed to the
    // process's end: it runs in a child that ends without tearing down.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::unique_ptr<SafeFileWriter>> open;
        // 1500 temporary files plus done.txt make the 1501 entries counted below. The abandoned
        // writer's file is not among them, because its destructor already removed it.
        for (int i = 0; i < 1500; ++i) // more than one block of the list
            open.push_back(std::make_unique<SafeFileWriter>((m_dir / "busy.txt").string(), "~t"));
        const bool allThere = std::distance(fs::directory_iterator(m_dir), {}) == 1501;
        RemoveTemporaryFiles();
        const bool onlyDone = std::distance(fs::directory_iterator(m_dir), {}) == 1;
        open.clear(); // their files are gone already; closing them must not fail
        // The child cannot report through gtest, so both checks travel back in its exit status.
        _exit(allThere && onlyDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent still sees only done.txt, so the child's writers left nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
    EXPECT_EQ(Slurp(m_dir / "done.txt"), "done");
}

TEST_F(SafeFileWriterTest, OnlyStaleTemporariesOfTheTargetAreRemoved)
{
    const std::string running = std::to_string(::getpid());
    // A process id no running process has: the largest one the system hands out, plus one.
    const std::string gone = "4194305";
    const struct
    {
        std::string name;
        bool removed;
    } rows[] = {
        {".qbabc123~" + gone + "~walk.qbd", true},
        {".qbzzzzzz~" + gone + "~walk.qbd", true},
        {".qbabc123~" + running + "~walk.qbd", false}, // a running export's
        {".qbabc123~" + gone + "~run.qbd", false},     // another target's
        {".qbabc123~" + gone + "~xwalk.qbd", false},
        {".qbabc123", false}, // an ordinary save's
        {".qbabc12~" + gone + "~walk.qbd", false},
        {".qbabc123~12a~walk.qbd", false},
        {"walk.qbd", false},
    };
    for (const auto& row : rows)
        std::ofstream(m_dir / row.name) << "x";
    fs::create_directory(m_dir / "keep");
    // This link matches the pattern but points at a folder. It is kept, so the count of 2 is the
    // two plain files.
    fs::create_symlink(m_dir / "keep", m_dir / (".qbabc124~" + gone + "~walk.qbd"));
    EXPECT_EQ(RemoveStaleTemporaries(m_dir.string(), "walk.qbd"), 2);
    for (const auto& row : rows)
        EXPECT_EQ(fs::exists(m_dir / row.name), !row.removed) << row.name;
    EXPECT_TRUE(fs::is_symlink(m_dir / (".qbabc124~" + gone + "~walk.qbd")));
}
#endif

TEST(FileStream, OpeningAMissingFileNamesIt)
{
    try {
        // A path under a folder that does not exist, so opening fails and the message must name
        // it.
        FileStream file("/nonexistent/quillaby/file.ani", FileMode::Read);
        FAIL();
    }
    catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open file \"/nonexistent/quillaby/file.ani\""),
                  std::string::npos);
    }
}

} // namespace
} // namespace quillaby
