#pragma once
// Small .ani files the window tests write: each step's picture differs by its number.

#include "document/ani_cursor.h"
#include "platform/bitmap32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillaby::test {

inline std::unique_ptr<TKExIcon> PictureFrame(int picture, int side, std::uint32_t rate)
{
    Bitmap32 argb(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            argb.SetPixel(x, y, MakeColor32(255, (x * 8) & 0xFF, (picture * 60) & 0xFF, y * 4));
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(pf32bit);
    frame->SetWidth(side);
    frame->SetHeight(side);
    frame->FromBitmap32(argb);
    frame->Rate = rate;
    return frame;
}

// Step i shows picture pictures[i] for 10 + i jiffies, so a step is told by its length.
inline void WriteCursor(const std::string& path, const std::vector<int>& pictures, int side = 32,
                        const std::string& title = "", const std::string& author = "")
{
    TKAniCur document;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        document.AddFrame(PictureFrame(pictures[i], side, static_cast<std::uint32_t>(10 + i)));
    document.Title = title;
    document.Author = author;
    document.Pack(0, 0);
    document.SaveToFile(path);
}

// A folder of its own per test, since CTest runs the tests side by side; gone afterwards.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 (std::string("quillaby-ui-") + test->test_suite_name() + "-" + test->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

} // namespace quillaby::test
