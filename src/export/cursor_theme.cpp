/*
 * Converts between Windows cursor schemes and X cursor themes through one shared table of cursor
 * roles, whose index is the role index in every vector here. A build picks a file for each role
 * from an install.inf's registry, scheme or string lines, else from the folder's file names. It
 * reads each .cur or .ani into an animated-cursor document and encodes all of them as Xcursor in
 * memory before it writes index.theme, cursor.theme and one file per role, with links or copies
 * for the other X names. Installing copies a finished theme into ~/.icons and swaps it in by
 * rename, replacing only a theme whose index.theme carries this code's comment mark. Exporting
 * goes the other way: .cur or .ani files named after each role's inf key, plus an install.inf in
 * role order.
 */
#include "export/cursor_theme.h"

#include "imaging/frame_access.h"
#include "import/xcursor_file.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/stream.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace quillaby {

namespace fs = std::filesystem;

// The X names are the ones X and Wayland clients ask for and those of the X cursor font, with
// the hashes that older toolkits ask for; the first of each list names the file.
const std::vector<CursorRole>& CursorRoles()
{
    // The table is built once, on first call. Entry order is the Windows scheme order:
    // RolesFromInf reads a scheme line's paths by this index and InstallInf writes them in it, so
    // moving an entry breaks both.
    static const std::vector<CursorRole> roles = {
        {"Arrow",
         "pointer",
         {"left_ptr", "default", "arrow", "top_left_arrow", "left_arrow"},
         {"pointer", "arrow", "normal", "normal_select", "default", "left_ptr"}},
        {"Help",
         "help",
         {"help", "question_arrow", "whats_this", "left_ptr_help",
          "d9ce0ab605698f320427677b458ad60b", "5c6cd98b3f3ebcb1f9c7f1c204630408"},
         {"help", "help_select", "question"}},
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
         {"cross", "crosshair", "precision", "precision_select"}},
        {"IBeam", "text", {"xterm", "text", "ibeam"}, {"text", "ibeam", "beam", "text_select"}},
        {"NWPen", "hand", {"pencil", "draft"}, {"handwriting", "pen", "nwpen"}},
        {"No",
         "unavailable",
         {"crossed_circle", "not-allowed", "no-drop", "forbidden", "circle",
          "03b6e0fcb3499374a867c041f52298f0"},
         {"unavailable", "unavail", "no", "not_allowed", "forbidden"}},
        {"SizeNS",
         "vert",
         {"sb_v_double_arrow", "ns-resize", "size_ver", "v_double_arrow", "row-resize", "n-resize",
          "s-resize", "top_side", "bottom_side", "double_arrow",
          "00008160000006810000408080010102"},
         {"vert", "sizens", "size_ns", "ns", "vertical"}},
        {"SizeWE",
         "horz",
         {"sb_h_double_arrow", "ew-resize", "size_hor", "h_double_arrow", "col-resize", "e-resize",
          "w-resize", "left_side", "right_side", "028006030e0e7ebffc7f7070c0600140"},
         {"horz", "sizewe", "size_we", "ew", "horizontal"}},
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
         {"move", "sizeall", "size_all"}},
        {"UpArrow",
         "alternate",
         {"center_ptr", "up_arrow"},
         {"alternate", "uparrow", "up_arrow", "alternate_select"}},
        {"Hand",
         "link",
         {"hand2", "pointer", "hand1", "pointing_hand", "e29285e634086352946a0e7090d73106",
          "9d800788f1b08800ae810202380a0822"},
         {"link", "link_select", "pointing_hand", "hand"}},
    };
    // The reference stays valid for the whole run, so callers keep it across loops.
    return roles;
}

namespace {

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    // A string of only blanks gives an empty result, e.g. " \r\n" becomes "".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Unquoted(const std::string& text)
{
    const std::string trimmed = Trim(text);
    // At least two characters are needed, so a lone '"' is kept. Only one outer pair is removed,
    // e.g. "\"a\"b\"" gives a"b.
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

// A file name as the role table spells them: lower case, no extension, '_' for spaces and '-'.
std::string Normalized(const fs::path& file)
{
    // stem drops only the last extension: "Arrow XL.cur" gives "arrow_xl" and "busy-m.ani" gives
    // "busy_m".
    std::string name = Lower(file.stem().string());
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// Fields of an INF line split at commas outside quotes.
std::vector<std::string> InfFields(const std::string& line)
{
    // Starting with one empty field means an empty line yields one empty field and a trailing
    // comma yields an empty last field. Quote marks stay in the field until Unquoted strips the
    // outer pair. So HKCU,"Control Panel\Cursors\Schemes","%SCHEME_NAME%",0x00020000,"a,b" gives
    // five fields, the last being a,b.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    for (std::string& field : fields)
        field = Unquoted(field);
    return fields;
}

struct Inf
{
    std::vector<std::string> lines;
    std::map<std::string, std::string> strings; // keys in lower case
};

// A file that cannot be opened gives an empty Inf, since the first getline fails. Every non-header
// line of every section goes into lines, including the [Strings] entries themselves. A later
// string with the same lower-cased key overwrites an earlier one.
Inf ReadInf(const fs::path& path)
{
    Inf inf;
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        // The section name is cut at the first ']', so "[Strings] ; note" still selects "strings".
        if (line.front() == '[' && line.find(']') != std::string::npos) {
            section = Lower(line.substr(1, line.find(']') - 1));
            continue;
        }
        inf.lines.push_back(line);
        const auto equals = line.find('=');
        if (section == "strings" && equals != std::string::npos)
            inf.strings[Lower(Trim(line.substr(0, equals)))] = Unquoted(line.substr(equals + 1));
    }
    return inf;
}

// "%10%\%CUR_DIR%\%pointer%" to "arrow.cur": strings substituted, folders dropped.
std::string ResolveInfPath(const Inf& inf, const std::string& value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' with no closing '%' is copied as it stands. A %name% that has no string is dropped
        // entirely. Tracing "%10%\%CUR_DIR%\%pointer%" with pointer = arrow.cur: %10% has no
        // string and vanishes, and everything before the last backslash is cut, leaving
        // "arrow.cur".
        const auto end = value[i] == '%' ? value.find('%', i + 1) : std::string::npos;
        if (end == std::string::npos) {
            text += value[i];
            continue;
        }
        const auto found = inf.strings.find(Lower(value.substr(i + 1, end - i - 1)));
        if (found != inf.strings.end())
            text += found->second;
        // i lands on the closing '%', and the loop's ++i steps past it.
        i = end;
    }
    const auto slash = text.find_last_of("\\/");
    return Trim(slash == std::string::npos ? text : text.substr(slash + 1));
}

// The folder's file of that name, compared without regard to case.
std::string FileInFolder(const fs::path& folder, const std::string& name)
{
    // An unreadable folder sets ec, which ends the iteration, so the result is empty rather than
    // an exception. With names differing only in case, the first in directory order wins, and that
    // order is unspecified.
    if (name.empty())
        return {};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && Lower(entry.path().filename().string()) == Lower(name))
            return entry.path().string();
    return {};
}

// assign fills only empty slots, so the first source wins: scheme and registry lines in file
// order, then the strings. A scheme list longer than the table is cut off by the bound check. A
// path that resolves to no file in the folder leaves its slot empty for later sources.
void RolesFromInf(const Inf& inf, const fs::path& folder, std::vector<std::string>& files)
{
    const auto& roles = CursorRoles();
    const auto assign = [&](std::size_t role, const std::string& value) {
        if (role < files.size() && files[role].empty())
            files[role] = FileInFolder(folder, ResolveInfPath(inf, value));
    };
    for (const std::string& line : inf.lines) {
        const std::vector<std::string> fields = InfFields(line);
        if (fields.size() < 5)
            continue;
        const std::string key = Lower(fields[1]);
        if (key == "control panel\\cursors\\schemes") {
            // The scheme's value lists the files in role order.
            const std::vector<std::string> paths = InfFields(fields[4]);
            for (std::size_t role = 0; role < paths.size(); ++role)
                assign(role, paths[role]);
        } else if (key == "control panel\\cursors") {
            for (std::size_t role = 0; role < roles.size(); ++role)
                if (Lower(fields[2]) == Lower(roles[role].registryName))
                    assign(role, fields[4]);
        }
    }
    // Keys are looked up as written in the table, which is all lower case, matching the
    // lower-cased keys ReadInf stores. For Hand, "link" is its own key and "hand" is NWPen's key,
    // so its keys become link, link_select and pointing_hand.
    for (std::size_t role = 0; role < roles.size(); ++role) {
        std::vector<const char*> keys = {roles[role].infKey};
        // Another role's own key is never an alias: "hand" is the pen in a scheme's strings.
        for (const char* alias : roles[role].fileNames)
            if (std::none_of(roles.begin(), roles.end(), [&](const CursorRole& other) {
                    return std::strcmp(other.infKey, alias) == 0;
                }))
                keys.push_back(alias);
        for (const char* key : keys) {
            const auto found = inf.strings.find(key);
            if (found != inf.strings.end())
                assign(role, found->second);
        }
    }
}

// Only called when the install file gave no role at all, so a partial install file is never topped
// up by name guessing.
void RolesFromFileNames(const fs::path& folder, std::vector<std::string>& files)
{
    const auto& roles = CursorRoles();
    std::vector<fs::path> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            entries.push_back(entry.path());
    // Sorting makes the first file in path order win a role, independent of directory order. A
    // file fills every still-empty role whose list holds its name.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& path : entries) {
        const std::string ext = Lower(path.extension().string());
        if (ext != ".ani" && ext != ".cur")
            continue;
        std::string name = Normalized(path);
        // Size variants of one scheme: busy_m, arrow_xl.
        const auto underscore = name.rfind('_');
        // A suffix of at most two characters after the last '_' is dropped: "busy_m" gives "busy"
        // and "arrow_" gives "arrow", but "normal_select" stays whole. The full name is still
        // tried, so "size_ns" matches even though its short form is "size".
        const std::string shortName =
            underscore != std::string::npos && name.size() - underscore <= 3
                ? name.substr(0, underscore)
                : name;
        for (std::size_t role = 0; role < roles.size(); ++role) {
            const auto& names = roles[role].fileNames;
            const bool matches = std::any_of(names.begin(), names.end(), [&](const char* n) {
                return name == n || shortName == n;
            });
            if (matches && files[role].empty())
                files[role] = path.string();
        }
    }
}

// A .ani (told by its content, whatever its name) or the first image of a .cur as a document.
std::unique_ptr<TKAniCur> ReadWindowsCursor(const std::string& path)
{
    // The whole file is copied into a memory stream and rewound, so either loader reads from its
    // first byte.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    auto document = std::make_unique<TKAniCur>();
    MemoryStream stream;
    stream.WriteBuffer(bytes.data(), bytes.size());
    stream.SetPosition(0);
    // The size check keeps the memcmp at offset 8 inside the buffer.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "ACON", 4) == 0) {
        document->LoadFromStream(stream);
        return document;
    }
    auto frame = TKExIcon::CreateFromStream(stream);
    // The hotspot is read before the frame is moved into the document, which leaves frame empty.
    // The single frame gets rate 10 and its hotspot is handed to Pack.
    const std::uint16_t hotspotX = frame->HotspotX, hotspotY = frame->HotspotY;
    frame->Rate = 10;
    document->AddFrame(std::move(frame));
    document->Pack(hotspotX, hotspotY);
    return document;
}

void WriteText(const fs::path& path, const std::string& text)
{
    SafeFileWriter writer(path.string());
    writer.Write(text.data(), text.size());
    writer.Commit();
}

// BuiltHere looks for exactly this line in index.theme. Changing the text would stop themes
// installed earlier from being recognised, so they could no longer be replaced.
constexpr const char* kThemeComment = "Cursor theme built by Quillaby 2 from Windows cursors";

// The same text is written as both index.theme and cursor.theme.
std::string ThemeIndex(const std::string& name)
{
    return "[Icon Theme]\nName=" + name + "\nComment=" + kThemeComment + "\n";
}

// A name from a file may not lead out of the folder it is joined to.
void CheckThemeName(const std::string& name)
{
    // Rejecting separators, "." and ".." keeps ~/.icons/<name> one level below ~/.icons; "../x" is
    // refused.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        throw Error("\"" + name + "\" cannot be the name of a cursor theme folder.");
}

// The largest stored size an animated cursor can hold, or the one asked for.
std::uint32_t ExportSize(const XcursorFile& file, std::optional<std::uint32_t> size)
{
    // Without a requested size, the last size in XcursorSizes' order that is at most 256 is taken,
    // else its first. Sizes {24, 32, 48, 300} give 48. At least one stored size is expected.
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
    // The frame's image is copied into a fresh record, so frame itself is left unchanged.
    auto record = std::make_shared<TKExIconImage>(frame.Image());
    const std::size_t hotspotBytes = record->IsIcon ? 0 : 4;
    // The hotspot goes in front of the image data as two little-endian 16-bit words. Hotspot (5,
    // 300) gives bytes 05 00 2C 01. A cursor record's own first four bytes are skipped by
    // hotspotBytes, while an icon record has none to skip.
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
    // Each ".." pair becomes one '_', repeated until none is left: "a...b" gives "a_.b".
    for (std::size_t at; (at = name.find("..")) != std::string::npos;)
        name.replace(at, 2, "_");
    return name.empty() || name == "." ? std::string("Cursors") : name;
}

// The scheme value keeps one comma-separated slot per role, empty where no file was written. That
// is the layout RolesFromInf reads back by index, so an exported folder can be rebuilt. With only
// the first two roles present it starts "%10%\%CUR_DIR%\%pointer%,%10%\%CUR_DIR%\%help%,,".
std::string InstallInf(const std::string& name, const std::vector<std::string>& files)
{
    const auto& roles = CursorRoles();
    std::string scheme, copies, strings;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        const std::string key = roles[role].infKey;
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

std::vector<std::string> FindRoleFiles(const std::string& source)
{
    std::error_code ec;
    const bool isFolder = fs::is_directory(source, ec);
    // For a file, its parent is searched; a bare file name has an empty parent, which is replaced
    // by "." below.
    const fs::path folder = isFolder ? fs::path(source) : fs::path(source).parent_path();
    if (!isFolder && !fs::exists(source, ec))
        throw FileError(Format(texts::kFileOpenError, source.c_str(), "No such file or directory"));
    std::vector<std::string> files(CursorRoles().size());
    // A folder's install file is only its install.inf, in any case. A file given directly is read
    // as an install file whatever its extension.
    const std::string inf = isFolder ? FileInFolder(folder, "install.inf") : source;
    if (!inf.empty())
        RolesFromInf(ReadInf(inf), folder.empty() ? fs::path(".") : folder, files);
    // Name guessing runs only when the install file was absent or filled no role at all.
    if (std::all_of(files.begin(), files.end(), [](const std::string& f) { return f.empty(); }))
        RolesFromFileNames(folder.empty() ? fs::path(".") : folder, files);
    return files;
}

ThemeBuildReport BuildCursorTheme(const std::string& source, const std::string& outDir,
                                  const ThemeBuildOptions& options, const ProgressFn& progress)
{
    ThemeBuildReport report;
    report.sources = FindRoleFiles(source);
    // A source with no cursor of any role fails here, before any output folder is created.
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
        // Outside the error's wrapping: a cancel is no damaged cursor.
        if (progress)
            progress(static_cast<int>(role) + 1, static_cast<int>(roles.size()));
        if (report.sources[role].empty())
            continue;
        try {
            const auto document = ReadWindowsCursor(report.sources[role]);
            MemoryStream out;
            WriteXcursor(BuildXcursor(*document, options.xcursor), out);
            encoded[role] = out.TakeBytes();
        }
        catch (const Error& e) {
            // Only Error is wrapped, prefixed with the source's file name, e.g. "busy.ani: ...";
            // other exceptions pass through unchanged.
            throw Error(fs::path(report.sources[role]).filename().string() + ": " + e.what());
        }
    }

    const fs::path cursors = fs::path(outDir) / "cursors";
    // create_directories throws on failure here, before any file is written.
    fs::create_directories(cursors);
    WriteText(fs::path(outDir) / "index.theme", ThemeIndex(report.name));
    WriteText(fs::path(outDir) / "cursor.theme", ThemeIndex(report.name));
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (encoded[role].empty())
            continue;
        // The first X name holds the cursor data; every other name points to it by the relative
        // name, so the theme still works after being moved.
        const std::string file = roles[role].xNames.front();
        {
            SafeFileWriter writer((cursors / file).string());
            writer.Write(encoded[role]);
            writer.Commit();
        }
        for (std::size_t i = 1; i < roles[role].xNames.size(); ++i) {
            const fs::path other = cursors / roles[role].xNames[i];
            // The old entry is removed first because create_symlink fails when the name exists. A
            // failed link sets ec, and the comma expression then tests it to fall back to a copy.
            // With copies set, no link is attempted.
            fs::remove(other, ec);
            // Windows makes links only for administrators or in developer mode: copies there.
            if (options.copies || (fs::create_symlink(file, other, ec), ec))
                fs::copy_file(cursors / file, other, fs::copy_options::overwrite_existing);
        }
    }
    return report;
}

std::string ThemeName(const std::string& themeDir)
{
    // A missing index.theme leaves the stream failed, so the loop is skipped and the folder's name
    // is used.
    std::ifstream in(fs::path(themeDir) / "index.theme");
    std::string line;
    bool iconTheme = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Only Name= lines inside [Icon Theme] count, with the header matched exactly after
        // trimming. A bare "Name=" is skipped.
        if (!line.empty() && line.front() == '[')
            iconTheme = line == "[Icon Theme]";
        else if (iconTheme && line.rfind("Name=", 0) == 0 && line.size() > 5)
            return line.substr(5);
    }
    return fs::absolute(themeDir).lexically_normal().filename().string();
}

namespace {

bool BuiltHere(const fs::path& theme)
{
    // Any line of index.theme, once trimmed, that equals the mark counts. A missing file gives
    // false.
    std::ifstream in(theme / "index.theme");
    std::string line;
    while (std::getline(in, line))
        if (Trim(line) == "Comment=" + std::string(kThemeComment))
            return true;
    return false;
}

// Whether `inner` is `outer` or lies below it.
bool Within(const fs::path& inner, const fs::path& outer)
{
    // The comparison is purely lexical, so callers pass canonical paths. A path of another root
    // gives an empty relative path and false. The same path gives "." and true. Likewise /a/b/c
    // within /a/b gives "c" and true, and /a/x within /a/b gives "../x" and false.
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

std::string InstallCursorTheme(const std::string& themeDir, const std::string& home)
{
    std::error_code ec;
    if (!fs::exists(fs::path(themeDir) / "index.theme", ec))
        throw Error(Format(texts::kThemeNotATheme, themeDir.c_str()));
    const std::string name = ThemeName(themeDir);
    CheckThemeName(name);
    // weakly_canonical resolves links and ".." in the existing part of each path, so source and
    // target are compared as real locations.
    const fs::path icons = fs::weakly_canonical(fs::path(home) / ".icons");
    const fs::path target = icons / name;
    const fs::path source = fs::weakly_canonical(themeDir);
    if (source == target)
        return target.string();
    // Nesting is refused because a recursive copy into its own subtree keeps finding what it
    // copies, and moving a target aside would move a source inside it along with it.
    if (Within(source, target) || Within(target, source))
        throw Error(Format(texts::kThemeInsideItself, themeDir.c_str()));
    const bool replacing = fs::exists(target, ec);
    if (replacing && !BuiltHere(target))
        throw Error(Format(texts::kThemeNotOurs, target.string().c_str()));

    // The new copy is made beside the old one and takes its place only once complete.
    fs::create_directories(icons);
    // Both temporary names sit in ~/.icons itself, so the renames below stay within one folder.
    const fs::path fresh = UnusedFileName(icons.string(), "." + name + ".new-", "");
    const fs::path old = UnusedFileName(icons.string(), "." + name + ".old-", "");
    try {
        // copy_symlinks keeps the relative links between cursors as links rather than copying
        // their targets.
        fs::copy(source, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        if (replacing)
            fs::rename(target, old);
        fs::rename(fresh, target);
    }
    catch (...) {
        // On any exception the partial new copy is removed and the exception is rethrown; errors
        // from the removal itself are ignored through ec.
        fs::remove_all(fresh, ec);
        throw;
    }
    // The old theme is deleted only after the new one holds the target name.
    fs::remove_all(old, ec);
    return target.string();
}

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
    fs::create_directories(outDir);
    std::vector<std::string> files(roles.size());
    int written = 0;
    for (std::size_t role = 0; role < roles.size(); ++role) {
        if (!documents[role])
            continue;
        const TKAniCur& document = *documents[role];
        // Files are named after the inf key, so the same keys appear in install.inf: "pointer.cur"
        // for one step, "busy.ani" for more than one.
        files[role] =
            std::string(roles[role].infKey) + (document.StepCount() > 1 ? ".ani" : ".cur");
        const std::string path = (fs::path(outDir) / files[role]).string();
        if (document.StepCount() > 1)
            document.SaveToFile(path);
        else
            SaveCursorFile(document.StepFrame(0), path);
        ++written;
    }
    // Roles without a file keep empty entries in files, so InstallInf leaves their scheme slots
    // empty. install.inf is written even when no role was, and its theme name is first passed
    // through InfSafeName.
    WriteText(fs::path(outDir) / "install.inf",
              InstallInf(InfSafeName(ThemeName(themeDir)), files));
    return written;
}

} // namespace quillaby
