#include "platform/errors.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillaby {
namespace {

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
                ("quillaby-writer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string Slurp(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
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
