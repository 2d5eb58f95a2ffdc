/*
 * Keeps a cursor theme as a private folder of copied role files plus an install.inf generated from
 * them, and builds, installs or exports the theme from that folder. Open accepts a Windows scheme
 * folder, an archive of one, or an X theme, which is first exported to a Windows scheme in a
 * scratch folder. It copies each role's cursor into a new private folder and swaps that folder in
 * for the previous project only after every role has been read. Replace writes a new copy for one
 * role. Open and both Replace overloads end with WriteScheme, so the inf in the folder Build reads
 * lists the current files.
 */
#include "app/theme_project.h"

#include "document/ani_cursor.h"
#include "import/archive.h"
#include "import/file_kind.h"
#include "import/install_inf.h"
#include "import/regular_file.h"
#include "platform/errors.h"
#include "platform/stream.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace quillaby {

namespace fs = std::filesystem;

namespace {

// The most a cursor file may hold, as a build reads it.
constexpr std::int64_t kMaxCursorBytes = std::int64_t{1} << 27;

// A folder only this user may enter, removed with its owner.
struct PrivateFolder
{
    // Emptied once another owner takes the folder over, after which the destructor removes
    // nothing.
    std::string path;
    PrivateFolder()
    {
        // TMPDIR is used only when it is set and non-empty; otherwise the folder goes under /tmp.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") /
                               (std::string(kTemporaryPrefix) + "theme-XXXXXX"))
                                  .string();
        // mkdtemp fills in the XXXXXX in place and creates the directory with mode 0700, which is
        // what keeps other users out.
        if (!::mkdtemp(pattern.data()))
            throw FileError(Format(texts::kFileCreateError, pattern.c_str(), std::strerror(errno)));
        // Set only after mkdtemp succeeds, so a throw leaves nothing for the destructor to remove.
        path = pattern;
    }
    ~PrivateFolder()
    {
        // The error_code overload does not throw, so a failed removal is ignored rather than
        // escaping the destructor.
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    // A copy would give two owners, and the first destructor would delete the folder under the
    // second.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
};

// An X cursor theme has its cursors in cursors/; a Windows scheme has them beside it.
bool IsXTheme(const fs::path& folder)
{
    std::error_code ec;
    // Both checks report failure through ec, and a failure counts as false. A folder therefore
    // needs cursors/ and one of the two theme files to count as an X theme.
    return fs::is_directory(folder / "cursors", ec) &&
           (fs::exists(folder / "index.theme", ec) || fs::exists(folder / "cursor.theme", ec));
}

// The bytes of a Windows cursor file, or a refusal naming it.
std::vector<std::uint8_t> CursorBytes(const std::string& file)
{
    std::vector<std::uint8_t> bytes = ReadRegularFile(file, kMaxCursorBytes, "a cursor file");
    const bool animated = SniffContent(bytes.data(), bytes.size()) == FileKind::AnimatedCursor;
    // A static cursor or icon starts with a zero reserved word, then type 1 or 2 as a
    // little-endian word; these six header bytes are all that is checked.
    const bool single = bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 &&
                        (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0;
    if (!animated && !single)
        throw Error("\"" + file + "\" is neither a .cur nor an .ani file.");
    return bytes;
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    SafeFileWriter writer(path.string());
    writer.Write(bytes.data(), bytes.size());
    writer.Commit();
}

std::string Extension(const std::vector<std::uint8_t>& bytes)
{
    // The extension follows the content, not the source's name, so an animated file named x.cur is
    // copied as <infKey>.ani.
    return SniffContent(bytes.data(), bytes.size()) == FileKind::AnimatedCursor ? ".ani" : ".cur";
}

} // namespace

ThemeProject::ThemeProject() = default;

ThemeProject::~ThemeProject()
{
    // Removes the project's private folder; m_folder is empty when nothing was ever opened.
    std::error_code ec;
    if (!m_folder.empty())
        fs::remove_all(m_folder, ec);
}

void ThemeProject::Open(const std::string& source, const ProgressFn& progress)
{
    std::unique_ptr<UnpackedArchive> archive;
    std::error_code ec;
    std::string path = source;
    // A directory whose name looks like an archive is read as a folder. The unpacked archive lives
    // until Open returns, which covers every read below.
    if (IsArchiveName(source) && !fs::is_directory(source, ec)) {
        archive = std::make_unique<UnpackedArchive>(source);
        path = archive->Folder();
    }
    // If anything below throws before m_folder takes this folder over, its destructor removes it
    // and the open project stays as it was.
    auto folder = std::make_unique<PrivateFolder>();
    std::string name;
    std::string schemeSource = path;
    std::unique_ptr<PrivateFolder> exported;
    if (IsXTheme(path)) {
        // An X theme's roles come through the same path as its export to Windows.
        name = ThemeName(path);
        exported = std::make_unique<PrivateFolder>();
        ExportThemeToWindows(path, exported->path);
        schemeSource = exported->path;
    } else {
        const fs::path p = fs::absolute(path).lexically_normal();
        // For a directory, appending "" adds a trailing slash, so parent_path gives the directory
        // itself. "/t/Cool" and "/t/Cool/install.inf" both yield "Cool".
        name = (fs::is_directory(p, ec) ? (p / "").parent_path() : p.parent_path())
                   .filename()
                   .string();
    }
    // found.files is indexed like CursorRoles(); an empty entry means the scheme gives that role
    // no cursor.
    const RoleFiles found = FindRoleFiles(schemeSource);
    const auto& roles = CursorRoles();
    // There is one row for every role, including those without a file, so each row at least
    // carries its registry name.
    std::vector<Role> rows(roles.size());
    bool any = false;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (progress)
            progress(static_cast<int>(role) + 1, static_cast<int>(roles.size()));
        rows[role].name = roles[role].registryName;
        if (found.files[role].empty())
            continue;
        // A file that is no cursor throws here and abandons the whole Open.
        const std::vector<std::uint8_t> bytes = CursorBytes(found.files[role]);
        // Copies are named by infKey, so a later Replace of the same role with the same kind of
        // cursor overwrites the same file.
        const fs::path copy = fs::path(folder->path) / (roles[role].infKey + Extension(bytes));
        WriteBytes(copy, bytes);
        // For an X theme, the source names the X cursor under cursors/, not the scratch export,
        // which is deleted when Open returns.
        rows[role].source = exported
                                ? (fs::path(path) / "cursors" / roles[role].xNames.front()).string()
                                : found.files[role];
        rows[role].file = copy.string();
        any = true;
    }
    if (!any)
        throw Error(Format(texts::kThemeNoCursors, source.c_str()));
    std::vector<std::pair<std::string, std::string>> nominalSizes;
    if (exported) {
        // Lines are matched against the section name lowered with AsciiLower.
        const std::string section = AsciiLower(std::string(kNominalSizesSection));
        for (const InstallInf::Line& line :
             ReadInstallInf((fs::path(exported->path) / "install.inf").string()).lines)
            if (line.section == section && line.text.find('=') != std::string::npos)
                nominalSizes.emplace_back(Trim(line.text.substr(0, line.text.find('='))),
                                          line.text);
    }
    // Only now is the open project given up.
    if (!m_folder.empty())
        fs::remove_all(m_folder, ec);
    m_folder = std::move(folder->path);
    // Clearing the path stops the PrivateFolder destructor from deleting the folder now owned by
    // the project.
    folder->path.clear();
    m_name = name;
    m_roles = std::move(rows);
    m_nominalSizes = std::move(nominalSizes);
    WriteScheme();
}

void ThemeProject::WriteScheme() const
{
    // CRLF line endings. Each role with a copy gets one line of the form <infKey> =
    // "<infKey>.cur".
    std::string inf = "[Strings]\r\n";
    for (std::size_t role = 0; role < m_roles.size(); ++role)
        if (!m_roles[role].file.empty())
            inf += std::string(CursorRoles()[role].infKey) + " = \"" +
                   fs::path(m_roles[role].file).filename().string() + "\"\r\n";
    std::string sizes;
    // A size line is kept only for a role that was not replaced and whose copy's file name equals
    // the line's key, since a replacement may hold other sizes. Lines come out in role order.
    for (const Role& role : m_roles)
        for (const auto& [file, line] : m_nominalSizes)
            if (!role.replaced && !role.file.empty() &&
                fs::path(role.file).filename().string() == file)
                sizes += line + "\r\n";
    // The section is left out entirely when no line survives.
    if (!sizes.empty())
        inf += "[" + std::string(kNominalSizesSection) + "]\r\n" + sizes;
    SafeFileWriter writer((fs::path(m_folder) / "install.inf").string());
    writer.Write(inf.data(), inf.size());
    writer.Commit();
}

void ThemeProject::Replace(std::size_t role, const std::string& file)
{
    // m_roles is empty while nothing is open, so this one test covers both cases.
    if (role >= m_roles.size())
        throw Error("No theme is open, or it has no such role.");
    const std::vector<std::uint8_t> bytes = CursorBytes(file);
    const fs::path copy = fs::path(m_folder) / (CursorRoles()[role].infKey + Extension(bytes));
    WriteBytes(copy, bytes);
    std::error_code ec;
    // When the kind changes, for example from .cur to .ani, the old copy has another name and is
    // removed. A removal failure is ignored, and a copy with the same name has just been
    // overwritten.
    if (!m_roles[role].file.empty() && m_roles[role].file != copy.string())
        fs::remove(m_roles[role].file, ec);
    m_roles[role].source = file;
    m_roles[role].file = copy.string();
    // Marking the role as replaced drops its nominal-size lines at the next WriteScheme.
    m_roles[role].replaced = true;
    WriteScheme();
}

void ThemeProject::Replace(std::size_t role, const TKAniCur& document)
{
    if (role >= m_roles.size())
        throw Error("No theme is open, or it has no such role.");
    // A document is always saved as an .ani, whatever the role held before.
    const fs::path copy = fs::path(m_folder) / (CursorRoles()[role].infKey + std::string(".ani"));
    document.SaveToFile(copy.string());
    std::error_code ec;
    if (!m_roles[role].file.empty() && m_roles[role].file != copy.string())
        fs::remove(m_roles[role].file, ec);
    // The role now has no file it came from.
    m_roles[role].source.clear();
    m_roles[role].file = copy.string();
    m_roles[role].replaced = true;
    WriteScheme();
}

ThemeBuildReport ThemeProject::Build(const std::string& outDir, const ThemeBuildOptions& options,
                                     const ProgressFn& progress) const
{
    if (!IsOpen())
        throw Error("No theme is open.");
    return BuildCursorTheme(m_folder, outDir, options, progress);
}

std::string ThemeProject::Install(const std::string& home, ThemeBuildOptions options,
                                  const ProgressFn& progress) const
{
    // options arrives by value, so an empty name can be filled with the theme's own name.
    if (options.name.empty())
        options.name = m_name;
    // The built theme lives only until Install returns.
    const PrivateFolder built;
    const std::string theme = (fs::path(built.path) / options.name).string();
    Build(theme, options, progress);
    return InstallCursorTheme(theme, home);
}

int ThemeProject::ExportWindows(const std::string& outDir, const ProgressFn& progress) const
{
    ThemeBuildOptions options;
    options.name = m_name;
    const PrivateFolder built;
    // The folder name inside the scratch folder is fixed; the theme's name reaches the build
    // through options.name.
    const std::string theme = (fs::path(built.path) / "theme").string();
    Build(theme, options, progress);
    return ExportThemeToWindows(theme, outDir);
}

} // namespace quillaby
