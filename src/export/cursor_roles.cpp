#include "export/cursor_theme.h"

#include "export/theme_files.h"
#include "import/install_inf.h"
#include "import/regular_file.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace quillaby {

namespace fs = std::filesystem;

// The X names are the ones X and Wayland clients ask for and those of the X cursor font, with
// the hashes that older toolkits ask for; the first of each list names the file. Cursors that no
// Windows role draws borrow the role whose picture tells the user the same thing, so a client
// asking for them does not fall through to another theme's look:
// - Arrow: the drag-and-drop badges (copy, alias, dnd-none) and context-menu are an arrow with a
//   small sign beside it;
// - Help: dnd-ask, a drop that asks what to do, is the arrow with the question;
// - Crosshair: cell is a plus over a table, and zoom-in/zoom-out pick the point to zoom about;
// - IBeam: vertical-text is the text cursor turned;
// - No: dnd-no-drop is the refusal;
// - SizeNS/SizeWE: split_v/split_h move a splitter as row-/col-resize do;
// - SizeAll: grab, grabbing, openhand, closedhand and dnd-move say that the thing under the
//   pointer moves with it, as the move cross does; the Hand would promise a link to follow.
const std::vector<CursorRole>& CursorRoles()
{
    static const std::vector<CursorRole> roles = {
        {"Arrow",
         "pointer",
         {"left_ptr", "default", "arrow", "top_left_arrow", "left_arrow"},
         {"pointer", "arrow", "normal", "normal_select", "default", "left_ptr"},
         {"copy", "dnd-copy", "alias", "dnd-link", "dnd-none", "context-menu"}},
        {"Help",
         "help",
         {"help", "question_arrow", "whats_this", "left_ptr_help",
          "d9ce0ab605698f320427677b458ad60b", "5c6cd98b3f3ebcb1f9c7f1c204630408"},
         {"help", "help_select", "question"},
         {"dnd-ask"}},
        {"AppStarting",
         "work",
         {"left_ptr_watch", "progress", "half-busy", "00000000000000020006000e7e9ffc3f",
          "08e8e1c95fe2fc01f976f1e063a24ccd", "3ecb610c1bf2410f44200f48c40d3599"},
         {"work", "working", "appstarting", "working_in_background", "progress", "background",
          "start"}},
        {"Wait",
         "busy",
         {"watch", "wait", "clock"},
         {"busy", "wait", "hourglass", "hourglas", "watch"}},
        {"Crosshair",
         "cross",
         {"crosshair", "cross", "tcross", "cross_reverse", "diamond_cross"},
         {"cross", "crosshair", "precision", "precision_select"},
         {"cell", "zoom-in", "zoom-out"}},
        {"IBeam",
         "text",
         {"xterm", "text", "ibeam"},
         {"text", "ibeam", "beam", "text_select"},
         {"vertical-text"}},
        {"NWPen", "hand", {"pencil", "draft"}, {"handwriting", "pen", "nwpen"}},
        {"No",
         "unavailable",
         {"crossed_circle", "not-allowed", "no-drop", "forbidden", "circle",
          "03b6e0fcb3499374a867c041f52298f0"},
         {"unavailable", "unavail", "no", "not_allowed", "forbidden"},
         {"dnd-no-drop"}},
        {"SizeNS",
         "vert",
         {"sb_v_double_arrow", "ns-resize", "size_ver", "v_double_arrow", "row-resize", "n-resize",
          "s-resize", "top_side", "bottom_side", "double_arrow",
          "00008160000006810000408080010102"},
         {"vert", "sizens", "size_ns", "ns", "vertical"},
         {"split_v"}},
        {"SizeWE",
         "horz",
         {"sb_h_double_arrow", "ew-resize", "size_hor", "h_double_arrow", "col-resize", "e-resize",
          "w-resize", "left_side", "right_side", "028006030e0e7ebffc7f7070c0600140"},
         {"horz", "sizewe", "size_we", "ew", "horizontal"},
         {"split_h"}},
        {"SizeNWSE",
         "dgn1",
         {"size_fdiag", "nwse-resize", "bottom_right_corner", "top_left_corner", "se-resize",
          "nw-resize", "c7088f0f3e6c8088236ef8e1e3e70000"},
         {"dgn1", "sizenwse", "size_nwse", "diagonal1"}},
        {"SizeNESW",
         "dgn2",
         {"size_bdiag", "nesw-resize", "bottom_left_corner", "top_right_corner", "ne-resize",
          "sw-resize", "fcf1c3c7cd4491d801f1e1c78f100000"},
         {"dgn2", "sizenesw", "size_nesw", "diagonal2"}},
        {"SizeAll",
         "move",
         {"fleur", "move", "all-scroll", "size_all", "4498f0e0c1937ffe01fd06f973665830",
          "9081237383d90e509aa00f00170e968f"},
         {"move", "sizeall", "size_all"},
         {"grab", "grabbing", "openhand", "closedhand", "dnd-move"}},
        {"UpArrow",
         "alternate",
         {"center_ptr", "up_arrow"},
         {"alternate", "uparrow", "up_arrow", "alternate_select"}},
        {"Hand",
         "link",
         {"hand2", "pointer", "hand1", "pointing_hand", "e29285e634086352946a0e7090d73106",
          "9d800788f1b08800ae810202380a0822"},
         {"link", "link_select", "pointing_hand", "hand"}},
        // No X client asks for these two: the names only carry them to Windows and back.
        {"Pin", "pin", {"pin"}, {"pin", "location", "location_select"}},
        {"Person", "person", {"person"}, {"person", "person_select"}},
    };
    return roles;
}

namespace {

bool CursorExtension(const fs::path& path)
{
    const std::string ext = AsciiLower(path.extension().string());
    return ext == ".ani" || ext == ".cur";
}

// The entry of the folder with that name, the same name first, else one that differs only in
// case, as Windows would find it.
std::optional<fs::path> EntryInFolder(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec)))
        return folder / name;
    std::vector<fs::path> matches;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (AsciiLower(entry.path().filename().string()) == AsciiLower(name))
            matches.push_back(entry.path());
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

// A file named relative to the install file's folder, or why it cannot be taken.
struct Located
{
    std::string path;
    std::string problem;
};

Located LocateNamedFile(const fs::path& folder, const std::string& relative)
{
    fs::path at = folder;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const auto slash = std::min(relative.find('/', start), relative.size());
        const std::string part = relative.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            at /= "..";
            continue;
        }
        const auto entry = EntryInFolder(at, part);
        if (!entry)
            return {{}, "is not there"};
        at = *entry;
    }
    if (const auto problem = IrregularFileProblem(at.string()))
        return {{}, *problem};
    if (!CursorExtension(at))
        return {{}, "is not a .cur or .ani file"};
    return {at.string(), {}};
}

void RolesFromInf(const InstallInf& inf, const fs::path& infPath, RoleFiles& found)
{
    const auto& roles = CursorRoles();
    const fs::path folder = infPath.parent_path().empty() ? fs::path(".") : infPath.parent_path();
    // A scheme may name one file many times: each is looked for once.
    std::map<std::string, Located> located;
    const auto assign = [&](std::size_t role, const std::string& value, bool namesAFile) {
        if (role >= found.files.size() || !found.files[role].empty())
            return;
        const std::string source = InfSourcePath(inf, value);
        if (source.empty())
            return;
        auto at = located.find(source);
        if (at == located.end())
            at = located.emplace(source, LocateNamedFile(folder, source)).first;
        found.files[role] = at->second.path;
        if (at->second.path.empty() && found.problems[role].empty() &&
            (namesAFile || CursorExtension(source)))
            found.problems[role] =
                Format("%s names \"%s\", which %s", infPath.filename().string().c_str(),
                       source.c_str(), at->second.problem.c_str());
    };
    for (const std::string& scheme : InfCursorSchemes(inf)) {
        const std::vector<std::string> paths = InfFields(scheme);
        for (std::size_t role = 0; role < paths.size() && role < roles.size(); ++role)
            assign(role, paths[role], true);
    }
    for (const InstallInf::Line& line : inf.lines) {
        const std::vector<std::string> fields = InfFields(line.text);
        if (fields.size() < 5 || AsciiLower(fields[1]) != "control panel\\cursors")
            continue;
        for (std::size_t role = 0; role < roles.size(); ++role)
            if (AsciiLower(fields[2]) == AsciiLower(roles[role].registryName))
                assign(role, fields[4], true);
    }
    for (std::size_t role = 0; role < roles.size(); ++role) {
        std::vector<const char*> keys = {roles[role].infKey};
        // Another role's own key is never an alias: "hand" is the pen in a scheme's strings.
        for (const char* alias : roles[role].fileNames)
            if (std::none_of(roles.begin(), roles.end(), [&](const CursorRole& other) {
                    return std::strcmp(other.infKey, alias) == 0;
                }))
                keys.push_back(alias);
        for (const char* key : keys) {
            const auto string = inf.strings.find(key);
            if (string != inf.strings.end())
                assign(role, string->second, false); // a string may be any text
        }
    }
    for (std::size_t role = 0; role < roles.size(); ++role)
        if (!found.files[role].empty())
            found.problems[role].clear();
}

void RolesFromFileNames(const fs::path& folder, std::vector<std::string>& files)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && CursorExtension(entry.path()))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> guessed = GuessRoleFiles(names);
    for (std::size_t role = 0; role < files.size(); ++role)
        if (!guessed[role].empty())
            files[role] = (folder / guessed[role]).string();
}

// The folder's install file: install.inf in any case, else its only .inf, hidden ones included
// (some schemes ship ".Install.inf"). Whatever kind of entry it is, so that one which is not a
// file is reported rather than passed over.
std::string InstallFileOf(const fs::path& folder)
{
    std::vector<fs::path> named, others;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = AsciiLower(entry.path().filename().string());
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".inf") != 0 ||
            entry.is_directory(ec))
            continue;
        (name == "install.inf" ? named : others).push_back(entry.path());
    }
    std::sort(named.begin(), named.end());
    std::sort(others.begin(), others.end());
    if (!named.empty())
        return named.front().string();
    if (others.size() == 1)
        return others.front().string();
    if (others.empty())
        return {};
    std::string list;
    for (const fs::path& other : others)
        list += (list.empty() ? "" : ", ") + other.filename().string();
    throw Error(Format(texts::kThemeSeveralInstallFiles, folder.string().c_str(), list.c_str()));
}

} // namespace

RoleFiles FindRoleFiles(const std::string& source)
{
    std::error_code ec;
    const bool isFolder = fs::is_directory(source, ec);
    const fs::path folder = isFolder ? fs::path(source) : fs::path(source).parent_path();
    if (!isFolder && !fs::exists(fs::symlink_status(source, ec)))
        throw FileError(Format(texts::kFileOpenError, source.c_str(), "No such file or directory"));
    RoleFiles found;
    found.files.resize(CursorRoles().size());
    found.problems.resize(CursorRoles().size());
    found.installFile = isFolder ? InstallFileOf(folder) : source;
    if (!found.installFile.empty())
        RolesFromInf(ReadInstallInf(found.installFile), found.installFile, found);
    if (std::all_of(found.files.begin(), found.files.end(),
                    [](const std::string& f) { return f.empty(); }))
        RolesFromFileNames(folder.empty() ? fs::path(".") : folder, found.files);
    return found;
}

} // namespace quillaby
