#pragma once
// Frames and documents built in code for the import and export tests, the way the application
// builds them: frames from pictures, added, packed, written and read back.

#include "document/ani_cursor.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby::test {

// The key frames are built with; no test picture uses it.
inline constexpr TColor kBuildKey = MakeColor(1, 254, 3);

// ARGB of a pixel; alpha 0 is transparent (for every format), other alphas count for 32-bit
// frames only.
using PixelFn = std::function<Color32(int x, int y)>;

inline Color32 Opaque(TColor c)
{
    return Color32Of(c, 255);
}
inline constexpr Color32 kClear = 0;

inline std::unique_ptr<TKExIcon> MakeFrame(PixelFormat format, int width, int height,
                                           const PixelFn& pixel, std::uint32_t rate = 10)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->SetPixelFormat(format);
    frame->SetWidth(width);
    frame->SetHeight(height);
    frame->Rate = rate;
    if (format == pf32bit) {
        Bitmap32 argb(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                argb.SetPixel(x, y, pixel(x, y));
        frame->FromBitmap32(argb);
        return frame;
    }
    Bitmap b(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color32 c = pixel(x, y);
            b.SetRaw(x, y, AlphaOf32(c) == 0 ? kBuildKey : ColorOf32(c));
        }
    b.SetTransparent(true);
    b.SetTransparentColor(kBuildKey);
    frame->FromGraphic(b);
    return frame;
}

// A picture with a transparent left column and top row, and the standard colours elsewhere,
// so it survives every palette and differs from its mirror images.
inline Color32 Sample(int x, int y)
{
    if (x == 0 || y == 0)
        return kClear;
    static const TColor colors[] = {clRed, clLime, clBlue, clYellow, clBlack, clWhite, clNavy};
    return Opaque(colors[(x + 2 * y) % 7]);
}

inline std::unique_ptr<TKExIcon> SampleFrame(PixelFormat format, int size = 32,
                                             std::uint32_t rate = 10, int shift = 0)
{
    return MakeFrame(
        format, size, size, [shift](int x, int y) { return Sample(x + shift, y); }, rate);
}

// Packs the frames into a document with the hotspot, writes it and reads it back, as every
// document the application holds has been.
inline std::unique_ptr<TKAniCur> Reopened(std::vector<std::unique_ptr<TKExIcon>> frames,
                                          std::uint16_t hotspotX = 3, std::uint16_t hotspotY = 4,
                                          const std::string& title = "Test",
                                          const std::string& author = "Tester")
{
    TKAniCur built;
    built.Title = title;
    built.Author = author;
    for (auto& frame : frames)
        built.AddFrame(std::move(frame));
    built.Pack(hotspotX, hotspotY);
    MemoryStream stream;
    built.SaveToStream(stream);
    stream.SetPosition(0);
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(stream);
    return document;
}

template <typename... Frames> std::unique_ptr<TKAniCur> DocumentOf(Frames... frames)
{
    std::vector<std::unique_ptr<TKExIcon>> list;
    (list.push_back(std::move(frames)), ...);
    return Reopened(std::move(list));
}

inline Bitmap32 Argb(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    frame.ToBitmap32(argb);
    return argb;
}

// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("quillaby-") + info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::vector<std::uint8_t> Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace quillaby::test
