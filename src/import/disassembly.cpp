#include "import/disassembly.h"

#include "imaging/document_rebuild.h"
#include "imaging/frame_access.h"
#include "import/color_names.h"
#include "import/conversions.h"
#include "import/ini_file.h"
#include "import/png_frame.h"
#include "platform/errors.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace quillaby {
namespace {

constexpr const char* kMainInfo = "MainInfo";
constexpr const char* kGenerator = "Quillaby";
constexpr int kMaxFrameSide = 256; // the largest a cursor directory entry can state

std::string FrameSection(int step)
{
    return Format("Frame%u", static_cast<unsigned>(step));
}

Bitmap32 ToArgb(const Bitmap& bitmap)
{
    Bitmap32 argb(bitmap.Width(), bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            argb.SetPixel(x, y, Color32Of(bitmap.Pixel(x, y), 255));
    return argb;
}

std::vector<std::uint8_t> EncodeStepPng(const TKExIcon& frame, TColor key)
{
    if (frame.GetPixelFormat() == pf32bit) {
        MemoryStream png;
        frame.SaveAsPng(png);
        return png.TakeBytes();
    }
    Bitmap rendering;
    TKExIconCursor::AssignTo(frame.Image(), key, rendering);
    return EncodePngRgb(ToArgb(rendering), RgbOnly(key));
}

// The size and pixel format of the frames built; a step section may state its own when its
// frame differs from the first step's.
struct FrameShape
{
    int width = 32;
    int height = 32;
    int pixelFormat = pf4bit;

    bool operator==(const FrameShape&) const = default;
};

FrameShape ShapeOf(const TKExIcon& frame)
{
    return {frame.GetWidth(), frame.GetHeight(), frame.GetPixelFormat()};
}

void WriteShape(TIniFile32& ini, const std::string& section, const FrameShape& shape)
{
    ini.WriteInteger(section, "Height", shape.height);
    ini.WriteInteger(section, "Width", shape.width);
    ini.WriteInteger(section, "PixelFormat", shape.pixelFormat);
}

FrameShape ReadShape(const TIniFile32& ini, const std::string& section, const FrameShape& defaults)
{
    FrameShape shape;
    shape.height = ini.ReadInteger(section, "Height", defaults.height);
    shape.width = ini.ReadInteger(section, "Width", defaults.width);
    shape.pixelFormat = ini.ReadInteger(section, "PixelFormat", defaults.pixelFormat);
    // Frames are built at this size before any picture is read: a size no cursor can have
    // would only allocate without purpose.
    if (shape.width < 1 || shape.width > kMaxFrameSide || shape.height < 1 ||
        shape.height > kMaxFrameSide)
        throw Error(texts::kNotDisassembly);
    if (shape.pixelFormat < pfDevice || shape.pixelFormat > pfCustom)
        throw Error(texts::kPixelFormatNotValid);
    return shape;
}

struct MainInfo
{
    std::string title;
    std::string author;
    int hotspotX = 0;
    int hotspotY = 0;
    FrameShape shape;
    int frameCount = 0;
    TColor key = clFuchsia;
};

bool IsControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// True when a plain "key=text" line reads back as exactly `text`: the reader splits lines and
// trims blanks. An empty text stays plain although it reads back as the key's default (an empty
// author as ours): files have always said so, and every export of a file without an author
// would otherwise gain a line.
bool ReadsBackPlain(const std::string& text)
{
    if (text.empty())
        return true;
    if (static_cast<unsigned char>(text.front()) <= ' ' ||
        static_cast<unsigned char>(text.back()) <= ' ')
        return false;
    return std::none_of(text.begin(), text.end(), IsControl);
}

// The text between double quotes, with a backslash before a backslash or quote and
// \n, \r, \t or \xHH for control characters. Files of older versions never hold the quoted
// keys, so no text they hold is read in a new way.
std::string QuoteText(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (IsControl(c)) {
            quoted += "\\x";
            quoted += kHex[u >> 4];
            quoted += kHex[u & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// The text QuoteText made, or nothing when the value is not exactly such a text.
std::optional<std::string> UnquoteText(const std::string& quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i + 1 >= quoted.size())
            return std::nullopt;
        switch (quoted[i]) {
        case '\\':
        case '"':
            text += quoted[i];
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            if (i + 3 >= quoted.size())
                return std::nullopt;
            const auto hex = [](char h) {
                return h >= '0' && h <= '9'   ? h - '0'
                       : h >= 'A' && h <= 'F' ? h - 'A' + 10
                       : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                              : -1;
            };
            const int high = hex(quoted[i + 1]), low = hex(quoted[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            text += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return text;
}

void WriteText(TIniFile32& ini, const std::string& key, const std::string& text)
{
    if (ReadsBackPlain(text)) {
        ini.WriteString(kMainInfo, key, text);
        return;
    }
    // Readers that know only the plain key still get one line of readable text.
    std::string plain = text;
    std::replace_if(plain.begin(), plain.end(), IsControl, ' ');
    ini.WriteString(kMainInfo, key, plain);
    ini.WriteString(kMainInfo, "Quoted" + key, QuoteText(text));
}

std::string ReadText(const TIniFile32& ini, const std::string& key, const std::string& defaultValue)
{
    if (auto text = UnquoteText(ini.ReadString(kMainInfo, "Quoted" + key, "")))
        return *text;
    return ini.ReadString(kMainInfo, key, defaultValue);
}

MainInfo ReadMainInfo(const TIniFile32& ini)
{
    if (ini.ReadString(kMainInfo, "Generator", "") != kGenerator)
        throw Error(texts::kNotDisassembly);
    MainInfo info;
    info.title = ReadText(ini, "Title", "");
    info.author = ReadText(ini, "Author", texts::kBuiltWith);
    info.hotspotX = ini.ReadInteger(kMainInfo, "HotspotX", 0);
    info.hotspotY = ini.ReadInteger(kMainInfo, "HotspotY", 0);
    info.shape = ReadShape(ini, kMainInfo, FrameShape{});
    info.frameCount = ini.ReadInteger(kMainInfo, "FrameCount", 0);
    const std::string colorText = ini.ReadString(kMainInfo, "TransparentColor", "clFuchsia");
    const auto color = StringToColor(colorText);
    if (!color)
        throw Error(Format(texts::kNotAnInteger, colorText.c_str()));
    info.key = ColorToRGB(*color);
    return info;
}

std::unique_ptr<TKExIcon> BuildStepFrame(const FrameShape& shape, TColor key, const PngPicture& png,
                                         int rate)
{
    auto frame = std::make_unique<TKExIcon>();
    frame->CursorMode = true;
    frame->SetHeight(shape.height);
    frame->SetWidth(shape.width);
    frame->SetPixelFormat(static_cast<PixelFormat>(shape.pixelFormat));
    frame->Rate = static_cast<std::uint32_t>(rate);
    frame->TransparentColor = key;
    FrameFromPng(*frame, png);
    return frame;
}

TColor DisassemblyKey(const TKAniCur& document,
                      const std::vector<std::unique_ptr<TKExIcon>>& written, TColor background)
{
    // The key turns every pixel of its colour transparent when the disassembly is read back,
    // so it must be a colour no frame shows. The chosen background is kept when it is free, as
    // programs that ignore the PNG's transparency then show it.
    const TColor wanted = RgbOnly(background);
    for (const auto& frame : written) {
        if (frame->GetEmpty())
            continue;
        const Bitmap32 shown = VisibleArgb(*frame);
        for (Color32 c : shown.Pixels())
            if (AlphaOf32(c) > 0 && ColorOf32(c) == wanted)
                return FindUnusedDocumentColor(document);
    }
    return wanted;
}

// The PNGs of steps from `firstStale` on that the disassembly now at `path` names as its own:
// left behind by a longer earlier export, they would look like part of the new one.
std::vector<std::string> StalePngs(const std::string& path, int firstStale)
{
    std::vector<std::string> stale;
    TIniFile32 old;
    try {
        old.LoadFromFile(path);
    }
    catch (const Error&) {
        return stale; // nothing there, or nothing we wrote
    }
    if (old.ReadString(kMainInfo, "Generator", "") != kGenerator)
        return stale;
    const int count = old.ReadInteger(kMainInfo, "FrameCount", 0);
    for (int step = firstStale; step < count; ++step) {
        const std::string section = FrameSection(step);
        if (old.FindSection(section) < 0)
            break; // a count the file does not back up
        const std::string png = DisassemblyPngPath(path, step);
        if (old.ReadString(section, "PNGFile", "") ==
            std::filesystem::path(png).filename().string())
            stale.push_back(png);
    }
    return stale;
}

// The file a step's PNG name stands for. The name is the .qbd's to choose, so it may lead
// nowhere but to a file of the .qbd's own folder.
std::string StepPngPath(const std::string& folder, const std::string& name, unsigned step)
{
    if (const auto inside = FileInFolder(folder, name))
        return *inside;
    const std::filesystem::path joined = std::filesystem::path(folder) / name;
    std::error_code ec;
    const bool plain =
        name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
    if (name.empty() ||
        (plain && !std::filesystem::exists(std::filesystem::symlink_status(joined, ec))) ||
        (plain && std::filesystem::is_directory(std::filesystem::symlink_status(joined, ec))))
        throw Error(Format(texts::kDisassemblyPngMissing, joined.string().c_str(), step));
    throw Error(Format(texts::kDisassemblyPngOutside, step, name.c_str()));
}

} // namespace

std::string DisassemblyPngPath(const std::string& qbdPath, int step)
{
    const std::filesystem::path path(qbdPath);
    const std::string name = path.stem().string() + std::to_string(step) + ".png";
    return (path.parent_path() / name).string();
}

void ExportDisassembly(const TKAniCur& document, const std::string& path, TColor background,
                       const ProgressFn& progress, std::optional<ImageSize> size)
{
    const int steps = document.StepCount();
    // The one image each stored frame writes, with its own hotspot.
    std::vector<std::unique_ptr<TKExIcon>> written;
    for (const auto& frame : document.Frames)
        written.push_back(ImageOf(*frame, size ? frame->NearestImage(*size) : 0));
    const auto stepFrame = [&](int step) -> const TKExIcon& {
        return *written[static_cast<std::size_t>(document.StepFrameIndex(step))];
    };
    const TColor key = DisassemblyKey(document, written, background);
    const FrameShape shape = ShapeOf(stepFrame(0));
    TIniFile32 ini;
    ini.WriteString(kMainInfo, "Generator", kGenerator);
    WriteText(ini, "Title", document.Title);
    WriteText(ini, "Author", document.Author);
    ini.WriteInteger(kMainInfo, "HotspotX", written[0]->HotspotX);
    ini.WriteInteger(kMainInfo, "HotspotY", written[0]->HotspotY);
    WriteShape(ini, kMainInfo, shape);
    ini.WriteInteger(kMainInfo, "FrameCount", steps);
    ini.WriteString(kMainInfo, "TransparentColor", ColorToString(key));
    if (const std::vector<ImageSize> sizes = document.Sizes(); sizes.size() > 1) {
        // The disassembly holds one size of several: it says which, for the person reading it.
        const auto text = [](ImageSize s) {
            return std::to_string(s.width) + "x" + std::to_string(s.height);
        };
        ini.WriteString(kMainInfo, "Size",
                        text(size.value_or(ImageSize{shape.width, shape.height})));
        std::string held;
        for (const ImageSize& s : sizes)
            held += (held.empty() ? "" : ",") + text(s);
        ini.WriteString(kMainInfo, "Sizes", held);
    }

    // The disassembly is one unit: every file is written in full under a temporary name before
    // any of them replaces a file of the previous disassembly, so a failure (a full disk, a
    // file that cannot be replaced, a killed process) leaves that one as it was. The temporary
    // names carry the .qbd's name, so the next export of it can clear what a killed one left.
    const std::string qbdName = std::filesystem::path(path).filename().string();
    RemoveStaleTemporaries(std::filesystem::path(path).parent_path().string(), qbdName);
    const std::string tag = TemporaryTag(qbdName);

    // A frame shown by several steps is encoded once and kept only until its last step.
    std::vector<int> usesLeft(static_cast<std::size_t>(document.FrameCount()), 0);
    for (int step = 0; step < steps; ++step)
        ++usesLeft[static_cast<std::size_t>(document.StepFrameIndex(step))];
    std::vector<std::vector<std::uint8_t>> encoded(usesLeft.size());

    std::vector<std::unique_ptr<SafeFileWriter>> pngs;
    for (int step = 0; step < steps; ++step) {
        if (progress)
            progress(step + 1, steps);
        const TKExIcon& frame = stepFrame(step);
        const auto index = static_cast<std::size_t>(document.StepFrameIndex(step));
        if (encoded[index].empty())
            encoded[index] = EncodeStepPng(frame, key);
        const std::string pngPath = DisassemblyPngPath(path, step);
        auto png = std::make_unique<SafeFileWriter>(pngPath, tag);
        png->Write(encoded[index]);
        if (--usesLeft[index] == 0)
            encoded[index] = {};
        png->Close();
        pngs.push_back(std::move(png));
        const std::string section = FrameSection(step);
        ini.WriteString(section, "PNGFile", std::filesystem::path(pngPath).filename().string());
        ini.WriteInteger(section, "Length", static_cast<int>(document.StepRate(step)));
        if (ShapeOf(frame) != shape)
            WriteShape(ini, section, ShapeOf(frame));
    }
    const std::string text = ini.Text();
    SafeFileWriter qbd(path, tag);
    qbd.Write(text.data(), text.size());
    qbd.Close();

    const std::vector<std::string> stale = StalePngs(path, steps);
    // The text goes last: until it is replaced, the old text names the old step count.
    for (auto& png : pngs)
        png->Commit();
    qbd.Commit();
    for (const std::string& png : stale) {
        std::error_code ec;
        std::filesystem::remove(png, ec); // one left behind is stale, not harmful
    }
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
        const std::string bytesPath = StepPngPath(folder, ini.ReadString(section, "PNGFile", ""),
                                                  static_cast<unsigned>(step));
        const std::vector<std::uint8_t> bytes = ReadWholeFile(bytesPath);
        const PngPicture png = DecodePng(bytes.data(), bytes.size());
        const int rate = ini.ReadInteger(section, "Length", 10);
        const FrameShape shape = ReadShape(ini, section, info.shape);
        built.AddFrame(BuildStepFrame(shape, info.key, png, rate));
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
