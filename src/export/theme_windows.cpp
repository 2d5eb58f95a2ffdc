#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "imaging/frame_access.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>

namespace quillaby {

namespace fs = std::filesystem;
using theme::WriteText;

namespace {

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

// The nominal size of each image of a .cur, in its directory's order, where one is not the
// image's larger side: a cursor file's directory has no room for it.
std::string NominalSizesLine(const std::string& file, const TKExIconCursor& frame)
{
    bool own = false;
    std::string sizes;
    for (int i = 0; i < frame.ImageCount(); ++i) {
        own = own || frame.Images()[static_cast<std::size_t>(i)]->NominalSize != 0;
        sizes += (i ? "," : "") + std::to_string(frame.NominalSizeOf(i));
    }
    return own ? file + " = " + sizes + "\r\n" : std::string();
}

std::string InstallInfText(const std::string& name, const std::vector<std::string>& files,
                           const std::string& nominalSizes)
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
    // A section no install step names: Windows passes over it, a theme build reads it.
    if (!nominalSizes.empty())
        inf += "\r\n[" + std::string(kNominalSizesSection) + "]\r\n" + nominalSizes;
    return inf;
}

} // namespace

int ExportThemeToWindows(const std::string& themeDir, const std::string& outDir,
                         std::vector<std::string>* warnings)
{
    std::error_code ec;
    const fs::path cursors = fs::path(themeDir) / "cursors";
    if (!fs::is_directory(cursors, ec))
        throw Error(Format(texts::kThemeNotATheme, themeDir.c_str()));
    const auto& roles = CursorRoles();
    std::vector<std::unique_ptr<TKAniCur>> documents(roles.size());
    // A file many names link to is read, and warned about, once.
    std::set<fs::path> unreadable;
    for (std::size_t role = 0; role < roles.size(); ++role)
        for (const char* name : roles[role].xNames) {
            const fs::path path = cursors / name;
            if (!fs::is_regular_file(path, ec))
                continue;
            const fs::path target = fs::weakly_canonical(path, ec);
            if (unreadable.contains(target))
                continue;
            try {
                documents[role] = ReadXcursorDocument(path.string());
                break;
            }
            catch (const Error& e) {
                // One cursor that cannot be read leaves its role to the role's other names,
                // and the rest of the theme is written.
                unreadable.insert(target);
                if (warnings)
                    warnings->push_back(std::string(name) + ": " + e.what());
            }
        }
    // Read before anything is written, so a theme that cannot be read leaves no output.
    const std::string name = InfSafeName(ThemeName(themeDir));
    fs::create_directories(outDir);
    std::vector<std::string> files(roles.size());
    std::string nominalSizes;
    int written = 0;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (!documents[role])
            continue;
        const TKAniCur& document = *documents[role];
        const bool animated = document.StepCount() > 1;
        files[role] = std::string(roles[role].infKey) + (animated ? ".ani" : ".cur");
        const std::string path = (fs::path(outDir) / files[role]).string();
        theme::ReplaceLink(path);
        if (animated) {
            document.SaveToFile(path);
        } else {
            document.StepFrame(0).SaveToFile(path);
            nominalSizes += NominalSizesLine(files[role], document.StepFrame(0));
        }
        ++written;
    }
    WriteText(fs::path(outDir) / "install.inf", InstallInfText(name, files, nominalSizes));
    return written;
}

} // namespace quillaby
