#include "platform/errors.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillaby {
namespace {

namespace fs = std::filesystem;

TEST(MemoryStream, ReadsWhatIsThereAndRaisesTheReadErrorBeyond)
{
    MemoryStream stream(std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    EXPECT_EQ(stream.ReadU32(), 0x04030201u);
    std::uint8_t b[2];
    EXPECT_EQ(stream.Read(b, 2), 1u);
    stream.SetPosition(3);
    try {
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
    stream.SetPosition(2);
    stream.WriteU16(0xBEEF);
    EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{0, 0, 0xEF, 0xBE}));
}

class SafeFileWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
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
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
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
        SafeFileWriter writer(target.string());
        writer.Out().WriteBuffer("new!", 4);
    }
    EXPECT_EQ(Slurp(target), "old");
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
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::create_symlink(row.pointsTo, row.link);
        Save(row.link, row.what);
        EXPECT_TRUE(fs::is_symlink(row.link));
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
    fs::create_hard_link(target, m_dir / "other.ani");
    Save(target, "new");
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Slurp(m_dir / "other.ani"), "old");
}

TEST_F(SafeFileWriterTest, NamesUpToTheLimitOfTheFileSystemWork)
{
    const long limit = ::pathconf(m_dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 4);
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
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
}

// A file system of 1 MB, where the test may mount one; unmounted and removed afterwards.
class SmallDisk
{
public:
    explicit SmallDisk(const fs::path& at) : m_path(at)
    {
        fs::create_directories(at);
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk()
    {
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
        EXPECT_THROW(SafeFileWriter writer(target.string()), FileError);
    }
    EXPECT_EQ(Slurp(readOnly), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 2);
}

TEST(FileStream, OpeningAMissingFileNamesIt)
{
    try {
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
