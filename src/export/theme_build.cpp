#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "platform/errors.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace quillaby {

namespace fs = std::filesystem;
using theme::CheckThemeName;
using theme::kThemeComment;
using theme::WriteText;

namespace {

// A .ani (told by its content, whatever its name) or the first image of a .cur as a document.
std::unique_ptr<TKAniCur> ReadWindowsCursor(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    auto document = std::make_unique<TKAniCur>();
    MemoryStream stream;
    stream.WriteBuffer(bytes.data(), bytes.size());
    stream.SetPosition(0);
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "ACON", 4) == 0) {
        document->LoadFromStream(stream);
        return document;
    }
    auto frame = TKExIcon::CreateFromStream(stream);
    const std::uint16_t hotspotX = frame->HotspotX, hotspotY = frame->HotspotY;
    frame->Rate = 10;
    document->AddFrame(std::move(frame));
    document->Pack(hotspotX, hotspotY);
    return document;
}

std::string ThemeIndex(const std::string& name)
{
    return "[Icon Theme]\nName=" + name + "\nComment=" + kThemeComment + "\n";
}

} // namespace

ThemeBuildReport BuildCursorTheme(const std::string& source, const std::string& outDir,
                                  const ThemeBuildOptions& options)
{
    ThemeBuildReport report;
    report.sources = FindRoleFiles(source);
    if (std::all_of(report.sources.begin(), report.sources.end(),
                    [](const std::string& f) { return f.empty(); }))
        throw Error(Format(texts::kThemeNoCursors, source.c_str()));
    std::error_code ec;
    const fs::path folder =
        fs::is_directory(source, ec) ? fs::path(source) : fs::path(source).parent_path();
    // X clients find a theme by its folder's name, so that is the name unless one is given.
    report.name = options.name;
    if (report.name.empty())
        report.name = (fs::absolute(outDir) / "").parent_path().filename().string();
    CheckThemeName(report.name);

    // Every cursor is read and encoded before anything is written, so a damaged one leaves
    // no half-built theme behind.
    const auto& roles = CursorRoles();
    std::vector<std::vector<std::uint8_t>> encoded(roles.size());
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (report.sources[role].empty())
            continue;
        try {
            const auto document = ReadWindowsCursor(report.sources[role]);
            MemoryStream out;
            WriteXcursor(BuildXcursor(*document, options.xcursor), out);
            encoded[role] = out.TakeBytes();
        }
        catch (const Error& e) {
            throw Error(fs::path(report.sources[role]).filename().string() + ": " + e.what());
        }
    }

    const fs::path cursors = fs::path(outDir) / "cursors";
    fs::create_directories(cursors);
    WriteText(fs::path(outDir) / "index.theme", ThemeIndex(report.name));
    WriteText(fs::path(outDir) / "cursor.theme", ThemeIndex(report.name));
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (encoded[role].empty())
            continue;
        const std::string file = roles[role].xNames.front();
        {
            SafeFileWriter writer((cursors / file).string());
            writer.Write(encoded[role]);
            writer.Commit();
        }
        for (std::size_t i = 1; i < roles[role].xNames.size(); ++i) {
            const fs::path other = cursors / roles[role].xNames[i];
            fs::remove(other, ec);
            // Windows makes links only for administrators or in developer mode: copies there.
            if (options.copies || (fs::create_symlink(file, other, ec), ec))
                fs::copy_file(cursors / file, other, fs::copy_options::overwrite_existing);
        }
    }
    return report;
}

} // namespace quillaby
