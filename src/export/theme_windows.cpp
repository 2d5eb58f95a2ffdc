#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "imaging/frame_access.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"

#include <cctype>
#include <cstring>
#include <filesystem>

namespace quillaby {

namespace fs = std::filesystem;
using theme::WriteText;

namespace {

// The largest stored size an animated cursor can hold, or the one asked for.
std::uint32_t ExportSize(const XcursorFile& file, std::optional<std::uint32_t> size)
{
    if (size)
        return ChooseXcursorSize(file, size);
    std::uint32_t chosen = XcursorSizes(file).front();
    for (std::uint32_t s : XcursorSizes(file))
        if (s <= 256)
            chosen = s;
    return chosen;
}

void SaveCursorFile(const TKExIconCursor& frame, const std::string& path)
{
    TKExCursor cursor;
    auto record = std::make_shared<TKExIconImage>(frame.Image());
    const std::size_t hotspotBytes = record->IsIcon ? 0 : 4;
    std::vector<std::uint8_t> data = {
        static_cast<std::uint8_t>(frame.HotspotX), static_cast<std::uint8_t>(frame.HotspotX >> 8),
        static_cast<std::uint8_t>(frame.HotspotY), static_cast<std::uint8_t>(frame.HotspotY >> 8)};
    data.insert(data.end(), record->Data.begin() + hotspotBytes, record->Data.end());
    record->Data = std::move(data);
    record->IsIcon = false;
    cursor.ReplaceWithImage(std::move(record));
    cursor.SaveToFile(path);
}

// The theme's name as the .inf's folder and scheme name: no way out of the Cursors folder, no
// quote to end the string and no % to start a substitution.
std::string InfSafeName(std::string name)
{
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || (c != 0 && std::strchr(" -_.()", c))))
            c = '_';
    for (std::size_t at; (at = name.find("..")) != std::string::npos;)
        name.replace(at, 2, "_");
    return name.empty() || name == "." ? std::string("Cursors") : name;
}

std::string InstallInfText(const std::string& name, const std::vector<std::string>& files)
{
    const auto& roles = CursorRoles();
    std::string scheme, copies, strings;
    // Older Windows versions know fifteen roles: Pin and Person add fields only when present.
    std::size_t fields = 15;
    for (std::size_t role = fields; role < roles.size(); ++role)
        if (!files[role].empty())
            fields = role + 1;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        const std::string key = roles[role].infKey;
        if (role < fields)
            scheme += (role ? "," : "") +
                      (files[role].empty() ? std::string() : "%10%\\%CUR_DIR%\\%" + key + "%");
        if (files[role].empty())
            continue;
        copies += files[role] + "\r\n";
        strings += key + " = \"" + files[role] + "\"\r\n";
    }
    std::string inf = "; Installs the cursor scheme: right-click, Install.\r\n"
                      "[Version]\r\nsignature=\"$CHICAGO$\"\r\n\r\n"
                      "[DefaultInstall]\r\nCopyFiles = Scheme.Cur\r\nAddReg = Scheme.Reg\r\n\r\n"
                      "[DestinationDirs]\r\nScheme.Cur = 10,\"%CUR_DIR%\"\r\n\r\n"
                      "[Scheme.Reg]\r\nHKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\","
                      "0x00020000,\"" +
                      scheme + "\"\r\n\r\n[Scheme.Cur]\r\n" + copies +
                      "\r\n[Strings]\r\nCUR_DIR = \"Cursors\\" + name + "\"\r\nSCHEME_NAME = \"" +
                      name + "\"\r\n" + strings;
    return inf;
}

} // namespace

int ExportThemeToWindows(const std::string& themeDir, const std::string& outDir,
                         std::optional<std::uint32_t> size)
{
    std::error_code ec;
    const fs::path cursors = fs::path(themeDir) / "cursors";
    if (!fs::is_directory(cursors, ec))
        throw Error(Format(texts::kThemeNotATheme, themeDir.c_str()));
    const auto& roles = CursorRoles();
    std::vector<std::unique_ptr<TKAniCur>> documents(roles.size());
    for (std::size_t role = 0; role < roles.size(); ++role)
        for (const char* name : roles[role].xNames) {
            const fs::path path = cursors / name;
            if (!fs::is_regular_file(path, ec))
                continue;
            try {
                const XcursorFile file = ReadXcursorFile(path.string());
                documents[role] = XcursorToDocument(file, ExportSize(file, size));
            }
            catch (const Error& e) {
                throw Error(std::string(name) + ": " + e.what());
            }
            break;
        }
    // Read before anything is written, so a theme that cannot be read leaves no output.
    const std::string name = InfSafeName(ThemeName(themeDir));
    fs::create_directories(outDir);
    std::vector<std::string> files(roles.size());
    int written = 0;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (!documents[role])
            continue;
        const TKAniCur& document = *documents[role];
        files[role] =
            std::string(roles[role].infKey) + (document.StepCount() > 1 ? ".ani" : ".cur");
        const std::string path = (fs::path(outDir) / files[role]).string();
        theme::ReplaceLink(path);
        if (document.StepCount() > 1)
            document.SaveToFile(path);
        else
            SaveCursorFile(document.StepFrame(0), path);
        ++written;
    }
    WriteText(fs::path(outDir) / "install.inf", InstallInfText(name, files));
    return written;
}

} // namespace quillaby
