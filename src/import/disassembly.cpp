#include "import/disassembly.h"

#include "import/color_names.h"
#include "import/ini_file.h"
#include "import/png_frame.h"
#include "platform/errors.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <filesystem>

namespace quillaby {
namespace {

constexpr const char* kMainInfo = "MainInfo";
constexpr const char* kGenerator = "Quillaby";
constexpr const char* kDefaultAuthor = "Built with Quillaby";
constexpr int kMaxFrameSide = 255;

std::string FrameSection(int step)
{
    return Format("Frame%u", static_cast<unsigned>(step));
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    SafeFileWriter writer(path);
    writer.Out().WriteBytes(bytes);
    writer.Commit();
}

Bitmap32 ToArgb(const Bitmap& bitmap)
{
    Bitmap32 argb(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            argb.SetPixel(x, y, Color32Of(bitmap.Pixel(x, y), 255));
    return argb;
}

std::vector<std::uint8_t> EncodeStepPng(const TKExIcon& frame, TColor background)
{
    TKExIcon copy;
    copy.Assign(frame);
    copy.TransparentColor = background;
    if (copy.GetPixelFormat() == pf32bit) {
        MemoryStream png;
        copy.SaveAsPng(png);
        return png.TakeBytes();
    }
    Bitmap rendering;
    copy.AssignTo(rendering);
    return EncodePngRgb(ToArgb(rendering), RgbOnly(background));
}

struct MainInfo
{
    std::string title;
    std::string author;
    int hotspotX = 0;
    int hotspotY = 0;
    int width = 32;
    int height = 32;
    int pixelFormat = pf4bit;
    int frameCount = 0;
    TColor key = clFuchsia;
};

MainInfo ReadMainInfo(const TIniFile32& ini)
{
    if (ini.ReadString(kMainInfo, "Generator", "") != kGenerator)
        throw Error(texts::kNotDisassembly);
    MainInfo info;
    info.title = ini.ReadString(kMainInfo, "Title", "");
    info.author = ini.ReadString(kMainInfo, "Author", kDefaultAuthor);
    info.hotspotX = ini.ReadInteger(kMainInfo, "HotspotX", 0);
    info.hotspotY = ini.ReadInteger(kMainInfo, "HotspotY", 0);
    info.height = ini.ReadInteger(kMainInfo, "Height", 32);
    info.width = ini.ReadInteger(kMainInfo, "Width", 32);
    info.pixelFormat = ini.ReadInteger(kMainInfo, "PixelFormat", pf4bit);
    info.frameCount = ini.ReadInteger(kMainInfo, "FrameCount", 0);
    const std::string colorText = ini.ReadString(kMainInfo, "TransparentColor", "clFuchsia");
    const auto color = StringToColor(colorText);
    if (!color)
        throw Error(Format(texts::kNotAnInteger, colorText.c_str()));
    info.key = ColorToRGB(*color);
    // Frames are built at this size before any picture is read: a size no cursor can have
    // would only allocate without purpose.
    if (info.width < 1 || info.width > kMaxFrameSide || info.height < 1 ||
        info.height > kMaxFrameSide)
        throw Error(texts::kNotDisassembly);
    if (info.pixelFormat < pfDevice || info.pixelFormat > pfCustom)
        throw Error(texts::kPixelFormatNotValid);
    return info;
}

std::unique_ptr<TKExIcon> BuildStepFrame(const MainInfo& info, const PngPicture& png, int rate)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->CursorMode = true;
    frame->SetHeight(info.height);
    frame->SetWidth(info.width);
    frame->SetPixelFormat(static_cast<PixelFormat>(info.pixelFormat));
    frame->Rate = static_cast<std::uint32_t>(rate);
    frame->TransparentColor = info.key;
    FrameFromPng(*frame, png);
    return frame;
}

} // namespace

std::string DisassemblyPngPath(const std::string& qbdPath, int step)
{
    const std::filesystem::path path(qbdPath);
    const std::string name = path.stem().string() + std::to_string(step) + ".png";
    return (path.parent_path() / name).string();
}

void ExportDisassembly(const TKAniCur& document, const std::string& path, TColor background,
                       const ProgressFn& progress)
{
    const int steps = document.StepCount();
    TIniFile32 ini;
    TKExIcon& first = document.StepFrame(0);
    ini.WriteString(kMainInfo, "Generator", kGenerator);
    ini.WriteString(kMainInfo, "Title", document.Title);
    ini.WriteString(kMainInfo, "Author", document.Author);
    ini.WriteInteger(kMainInfo, "HotspotX", document.HotspotX());
    ini.WriteInteger(kMainInfo, "HotspotY", document.HotspotY());
    ini.WriteInteger(kMainInfo, "Height", first.GetHeight());
    ini.WriteInteger(kMainInfo, "Width", first.GetWidth());
    ini.WriteInteger(kMainInfo, "PixelFormat", first.GetPixelFormat());
    ini.WriteInteger(kMainInfo, "FrameCount", steps);
    ini.WriteString(kMainInfo, "TransparentColor", ColorToString(RgbOnly(background)));

    for (int step = 0; step < steps; ++step) {
        if (progress)
            progress(step + 1, steps);
        const std::string pngPath = DisassemblyPngPath(path, step);
        WriteFile(pngPath, EncodeStepPng(document.StepFrame(step), background));
        const std::string section = FrameSection(step);
        ini.WriteString(section, "PNGFile", std::filesystem::path(pngPath).filename().string());
        ini.WriteInteger(section, "Length", static_cast<int>(document.StepRate(step)));
    }
    ini.SaveToFile(path);
}

std::unique_ptr<TKAniCur> ImportDisassembly(const std::string& path)
{
    TIniFile32 ini;
    ini.LoadFromFile(path);
    const MainInfo info = ReadMainInfo(ini);
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";

    TKAniCur built;
    built.Title = info.title;
    built.Author = info.author;
    for (int step = 0; step < info.frameCount; ++step) {
        const std::string section = FrameSection(step);
        const std::string pngPath =
            (std::filesystem::path(folder) / ini.ReadString(section, "PNGFile", "")).string();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(pngPath, ec))
            throw Error(Format(texts::kDisassemblyPngMissing, pngPath.c_str(),
                               static_cast<unsigned>(step)));
        const std::vector<std::uint8_t> bytes = ReadWholeFile(pngPath);
        const PngPicture png = DecodePng(bytes.data(), bytes.size());
        const int rate = ini.ReadInteger(section, "Length", 10);
        built.AddFrame(BuildStepFrame(info, png, rate));
    }
    built.Pack(static_cast<std::uint16_t>(info.hotspotX),
               static_cast<std::uint16_t>(info.hotspotY));

    MemoryStream stream;
    built.SaveToStream(stream);
    stream.SetPosition(0);
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(stream);
    return document;
}

} // namespace quillaby
