#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "export/xcursor_writer.h"
#include "import/file_kind.h"
#include "import/install_inf.h"
#include "import/regular_file.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace quillaby {

namespace fs = std::filesystem;
using theme::CheckThemeName;
using theme::kThemeComment;
using theme::WriteText;

namespace {

bool LooksLikeAnimatedCursor(const std::vector<std::uint8_t>& bytes)
{
    return SniffContent(bytes.data(), bytes.size()) == FileKind::AnimatedCursor;
}

// What an exported theme's install.inf says of its .cur files' nominal sizes, by lower-case
// file name; nothing when the file has no such section or cannot be read.
std::map<std::string, std::vector<std::uint32_t>> InfNominalSizes(const std::string& installFile)
{
    std::map<std::string, std::vector<std::uint32_t>> sizes;
    if (installFile.empty())
        return sizes;
    InstallInf inf;
    try {
        inf = ReadInstallInf(installFile);
    }
    catch (const Error&) {
        return sizes; // the roles were read from it already; sizes are a bonus
    }
    const std::string section = AsciiLower(std::string(kNominalSizesSection));
    for (const InstallInf::Line& line : inf.lines) {
        const std::size_t equals = line.text.find('=');
        if (line.section != section || equals == std::string::npos)
            continue;
        if (auto list = ParseXcursorSizes(line.text.substr(equals + 1)))
            sizes[AsciiLower(Trim(line.text.substr(0, equals)))] = std::move(*list);
    }
    return sizes;
}

// A .ani (told by its content, whatever its name) or a .cur with every image as a document;
// a .cur's images take the nominal sizes given, when there is one for each.
std::unique_ptr<TKAniCur> ReadWindowsCursor(const std::string& path,
                                            const std::vector<std::uint32_t>* nominalSizes)
{
    const std::vector<std::uint8_t> bytes =
        ReadRegularFile(path, theme::kMaxWindowsCursorBytes, "a cursor file");
    auto document = std::make_unique<TKAniCur>();
    MemoryStream stream;
    stream.WriteBuffer(bytes.data(), bytes.size());
    stream.SetPosition(0);
    if (LooksLikeAnimatedCursor(bytes)) {
        document->LoadFromStream(stream);
        return document;
    }
    auto frame = TKExIcon::CreateFromStream(stream);
    if (nominalSizes && nominalSizes->size() == static_cast<std::size_t>(frame->ImageCount()))
        for (int i = 0; i < frame->ImageCount(); ++i)
            frame->SetNominalSize(i, (*nominalSizes)[static_cast<std::size_t>(i)]);
    frame->Rate = 10;
    document->AddFrame(std::move(frame));
    // Each image keeps the hotspot its directory gives it.
    document->Pack(std::nullopt);
    return document;
}

std::string ThemeIndex(const std::string& name, const std::string& inherits)
{
    std::string index = "[Icon Theme]\nName=" + name + "\nComment=" + kThemeComment + "\n";
    // A theme inheriting itself would send X clients round in a circle for a name it lacks.
    if (!inherits.empty() && inherits != name)
        index += "Inherits=" + inherits + "\n";
    return index;
}

} // namespace

ThemeBuildReport BuildCursorTheme(const std::string& source, const std::string& outDir,
                                  const ThemeBuildOptions& options, const ProgressFn& progress)
{
    ThemeBuildReport report;
    // X clients find a theme by its folder's name, so that is the name unless one is given.
    report.name = options.name;
    if (report.name.empty())
        report.name = (fs::absolute(outDir) / "").parent_path().filename().string();
    CheckThemeName(report.name);
    if (!options.inherits.empty())
        CheckThemeName(options.inherits);
    RoleFiles found = FindRoleFiles(source);
    report.sources = std::move(found.files);
    report.problems = std::move(found.problems);
    report.installFile = std::move(found.installFile);
    if (std::all_of(report.sources.begin(), report.sources.end(),
                    [](const std::string& f) { return f.empty(); })) {
        std::string message = Format(texts::kThemeNoCursors, source.c_str());
        for (std::size_t role = 0; role < report.problems.size(); ++role)
            if (!report.problems[role].empty())
                message += std::string(" ") + CursorRoles()[role].registryName + ": " +
                           report.problems[role] + ".";
        throw Error(message);
    }

    // Every cursor is read and encoded before anything is written, so a damaged one leaves
    // no half-built theme behind.
    const auto& roles = CursorRoles();
    const auto nominalSizes = InfNominalSizes(report.installFile);
    std::vector<std::vector<std::uint8_t>> encoded(roles.size());
    for (std::size_t role = 0; role < roles.size(); ++role) {
        // Outside the error's wrapping: a cancel is no damaged cursor.
        if (progress)
            progress(static_cast<int>(role) + 1, static_cast<int>(roles.size()));
        if (report.sources[role].empty())
            continue;
        try {
            const auto listed =
                nominalSizes.find(AsciiLower(fs::path(report.sources[role]).filename().string()));
            const auto document = ReadWindowsCursor(
                report.sources[role], listed == nominalSizes.end() ? nullptr : &listed->second);
            MemoryStream out;
            WriteXcursor(BuildXcursor(*document, options.xcursor), out);
            encoded[role] = out.TakeBytes();
        }
        catch (const Error& e) {
            throw Error(fs::path(report.sources[role]).filename().string() + " (" +
                        roles[role].registryName + "): " + e.what());
        }
    }

    // Links already in the output folder are replaced, so nothing outside it is written.
    std::error_code ec;
    const fs::path cursors = fs::path(outDir) / "cursors";
    theme::ReplaceLink(cursors);
    fs::create_directories(cursors);
    const std::string index = ThemeIndex(report.name, options.inherits);
    WriteText(fs::path(outDir) / "index.theme", index);
    WriteText(fs::path(outDir) / "cursor.theme", index);
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (encoded[role].empty())
            continue;
        const std::string file = roles[role].xNames.front();
        {
            theme::ReplaceLink(cursors / file);
            SafeFileWriter writer((cursors / file).string());
            writer.Write(encoded[role]);
            writer.Commit();
        }
        std::vector<const char*> others(roles[role].xNames.begin() + 1, roles[role].xNames.end());
        others.insert(others.end(), roles[role].borrowedNames.begin(),
                      roles[role].borrowedNames.end());
        for (const char* name : others) {
            const fs::path other = cursors / name;
            fs::remove(other, ec);
            // Windows makes links only for administrators or in developer mode: copies there.
            if (options.copies || (fs::create_symlink(file, other, ec), ec))
                fs::copy_file(cursors / file, other, fs::copy_options::overwrite_existing);
        }
    }
    return report;
}

} // namespace quillaby
