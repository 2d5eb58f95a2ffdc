/*
 * Keeps the program's settings in one XML file read with pugixml. The constructor loads every
 * window element into an in-memory map of placement, named values and recent files; the getters
 * and setters work only on that map, and Save rebuilds the whole document from it and writes it in
 * one go. ChooseFile decides which file to use before a Preferences is made, and prefers the one
 * beside the program only if it proves rewritable and parseable. A file that fails to parse is
 * renamed aside into a small rotation of damaged backups, so the next Save starts fresh without
 * destroying it.
 */
#include "app/preferences.h"

#include "platform/stream.h"
#include "platform/text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace quillaby {

namespace fs = std::filesystem;

namespace {

// Element names under each window element; Load and Save must use the same ones, or saved settings
// stop being read back.
constexpr const char* kPlacement = "Placement";
constexpr const char* kValue = "Value";
constexpr const char* kRecentFile = "RecentFile";

// The first damaged file is the one most likely to hold settings worth recovering, so it is
// never replaced; later ones take numbered places, and once they are all taken the oldest
// numbered one gives way.
constexpr int kDamagedBackups = 4;

// Slot 1 has no number in its name: "QuillabyPref.xml" gives "QuillabyPref.xml.damaged" for slot 1
// and "QuillabyPref.xml.damaged.3" for slot 3.
std::string DamagedName(const std::string& path, int number)
{
    return number == 1 ? path + ".damaged" : path + ".damaged." + std::to_string(number);
}

void KeepDamaged(const std::string& path)
{
    std::error_code ec;
    // Takes the lowest free slot; symlink_status makes a dangling link count as taken. Errors are
    // swallowed through ec, so a failed rename leaves the damaged file at its path.
    for (int number = 1; number <= kDamagedBackups; ++number)
        if (!fs::exists(fs::symlink_status(DamagedName(path, number), ec))) {
            fs::rename(path, DamagedName(path, number), ec);
            return;
        }
    // With all four taken, .damaged.3 moves onto .damaged.2, .damaged.4 onto .3, and the new file
    // becomes .4; slot 1 is never touched and .2, the oldest numbered copy, is the one lost.
    for (int number = 3; number <= kDamagedBackups; ++number)
        fs::rename(DamagedName(path, number), DamagedName(path, number - 1), ec);
    fs::rename(path, DamagedName(path, kDamagedBackups), ec);
}

bool ParsesAsPreferences(const std::string& path)
{
    pugi::xml_document document;
    // Both must hold: well-formed XML and a QuillabyPreferences root element; a well-formed file
    // with another root is refused.
    return document.load_file(path.c_str()) && document.child(prefs::kRoot);
}

// Reads the whole file and writes the same bytes back in place: proof that the file can be kept
// up to date there, without ever truncating it.
bool ReadableAndWritable(const std::string& path)
{
    // in|out without trunc opens an existing file without emptying it, and fails when the file is
    // missing or cannot be opened for writing.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return false;
    std::stringstream content;
    content << file.rdbuf();
    // A read that stopped short for any reason other than end of file refuses the file.
    if (!file && !file.eof())
        return false;
    // clear drops any state bits left by the read, because a stream in a failed state ignores
    // writes; seekp(0) then rewrites the same bytes from the start, so the size is unchanged.
    file.clear();
    file.seekp(0);
    const std::string bytes = content.str();
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    // True only when the write and flush succeeded; an empty file also passes, writing nothing.
    return static_cast<bool>(file);
}

} // namespace

std::optional<bool> ParseBool(const std::string& text)
{
    // Lowercasing first makes the match case-insensitive: "Yes" gives true, while "1" or "" gives
    // no answer.
    const std::string lower = AsciiLower(text);
    if (lower == "true" || lower == "yes" || lower == "y")
        return true;
    if (lower == "false" || lower == "no" || lower == "n")
        return false;
    return std::nullopt;
}

std::string Preferences::ChooseFile(const std::string& programFolder,
                                    const std::string& userDataFolder)
{
    const fs::path beside = fs::path(programFolder) / prefs::kFileName;
    std::error_code ec;
    // Each test runs only if the one before passed; a filesystem error makes is_regular_file false
    // instead of throwing, and the per-user path is used.
    if (fs::is_regular_file(beside, ec) && ReadableAndWritable(beside.string()) &&
        ParsesAsPreferences(beside.string()))
        return beside.string();
    // This path may not exist yet; Save creates its folders.
    return (fs::path(userDataFolder) / prefs::kFolderName / prefs::kFileName).string();
}

std::string Preferences::UserDataFolder()
{
#ifdef _WIN32
    if (const char* appData = std::getenv("APPDATA"); appData && *appData)
        return appData;
    return ".";
#else
    // XDG_CONFIG_HOME counts only when it is an absolute path; a relative or empty one falls
    // through to HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".config").string();
    // With neither variable usable, the current directory is used.
    return ".";
#endif
}

Preferences::Preferences(std::string path) : m_path(std::move(path))
{
    Load();
}

void Preferences::Load()
{
    std::error_code ec;
    // A missing file, or one whose existence cannot be checked, leaves every setting at its
    // default and m_damaged false.
    if (!fs::exists(m_path, ec))
        return;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(m_path.c_str());
    const pugi::xml_node root = document.child(prefs::kRoot);
    // Unparseable XML and a missing root both mark the file damaged; it is moved aside before any
    // Save writes a fresh one at m_path.
    if (!parsed || !root) {
        m_damaged = true;
        KeepDamaged(m_path);
        return;
    }
    // Each child of the root is a window keyed by its element name; a name that appears twice
    // merges into one entry.
    for (const pugi::xml_node window : root.children()) {
        WindowSettings& settings = m_windows[window.name()];
        if (const pugi::xml_node placement = window.child(kPlacement)) {
            WindowPlacement p;
            // Missing attributes read as 0 or false rather than failing.
            p.x = placement.attribute("x").as_int();
            p.y = placement.attribute("y").as_int();
            p.width = placement.attribute("width").as_int();
            p.height = placement.attribute("height").as_int();
            p.maximized = placement.attribute("maximized").as_bool();
            p.state = placement.attribute("state").as_int();
            settings.placement = p;
        }
        for (const pugi::xml_node value : window.children(kValue))
            settings.values[value.attribute("name").value()] = value.text().get();
        for (const pugi::xml_node file : window.children(kRecentFile))
            settings.recent.emplace_back(file.text().get());
    }
}

std::optional<std::string> Preferences::Value(const std::string& window,
                                              const std::string& key) const
{
    const auto w = m_windows.find(window);
    if (w == m_windows.end())
        return std::nullopt;
    const auto v = w->second.values.find(key);
    if (v == w->second.values.end())
        return std::nullopt;
    return v->second;
}

std::string Preferences::ValueOr(const std::string& window, const std::string& key,
                                 const std::string& fallback) const
{
    return Value(window, key).value_or(fallback);
}

int Preferences::IntValueOr(const std::string& window, const std::string& key, int fallback) const
{
    const std::optional<std::string> text = Value(window, key);
    // A stored empty string is treated like no value and gives the fallback.
    if (!text || text->empty())
        return fallback;
    const auto value =
        ParseInteger(*text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return value ? static_cast<int>(*value) : fallback;
}

void Preferences::SetValue(const std::string& window, const std::string& key,
                           const std::string& value)
{
    // operator[] creates the window and the key when absent and overwrites any earlier value.
    m_windows[window].values[key] = value;
}

std::optional<WindowPlacement> Preferences::Placement(const std::string& window) const
{
    const auto w = m_windows.find(window);
    return w == m_windows.end() ? std::nullopt : w->second.placement;
}

void Preferences::SetPlacement(const std::string& window, const WindowPlacement& placement)
{
    m_windows[window].placement = placement;
}

std::vector<std::string> Preferences::RecentFiles() const
{
    const auto w = m_windows.find(prefs::kMainWindow);
    // Returns a copy; with no main window entry the list is empty.
    return w == m_windows.end() ? std::vector<std::string>{} : w->second.recent;
}

void Preferences::SetRecentFiles(const std::vector<std::string>& files)
{
    m_windows[prefs::kMainWindow].recent = files;
}

bool Preferences::Save()
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(prefs::kRoot);
    // Windows and their values are written in std::map order, sorted by name, not in the order
    // they were read.
    for (const auto& [name, settings] : m_windows) {
        pugi::xml_node window = root.append_child(name.c_str());
        if (settings.placement) {
            const WindowPlacement& p = *settings.placement;
            pugi::xml_node placement = window.append_child(kPlacement);
            placement.append_attribute("x") = p.x;
            placement.append_attribute("y") = p.y;
            placement.append_attribute("width") = p.width;
            placement.append_attribute("height") = p.height;
            placement.append_attribute("maximized") = p.maximized;
            placement.append_attribute("state") = p.state;
        }
        for (const auto& [key, value] : settings.values) {
            pugi::xml_node node = window.append_child(kValue);
            node.append_attribute("name") = key.c_str();
            node.text() = value.c_str();
        }
        for (const std::string& file : settings.recent)
            window.append_child(kRecentFile).text() = file.c_str();
    }
    std::ostringstream text;
    // The whole document is serialised to memory first, so nothing touches the disk until it is
    // complete.
    document.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    try {
        std::error_code ec;
        // A failure to make the folder is not reported on its own; the write below still runs.
        fs::create_directories(fs::path(m_path).parent_path(), ec);
        SafeFileWriter writer(m_path);
        writer.Out().WriteBuffer(bytes.data(), bytes.size());
        // m_path is replaced only at Commit, after every byte is written.
        writer.Commit();
        return true;
    }
    catch (const std::exception&) {
        // Settings that cannot be written are lost for this run; the program goes on.
        return false;
    }
}

int Preferences::ExportFormat() const
{
    return IntValueOr(prefs::kMainWindow, prefs::kExportFormat, prefs::kDefaultExportFormat);
}

int Preferences::ResizeMethod() const
{
    const int method =
        IntValueOr(prefs::kMainWindow, prefs::kResizeMethod, prefs::kDefaultResizeMethod);
    // Only 0, 1 and 2 are accepted; a stored 7 or -1, like a missing value, gives the default 1.
    return method >= 0 && method <= 2 ? method : prefs::kDefaultResizeMethod;
}

int Preferences::Zoom() const
{
    return IntValueOr(prefs::kToolWindow, prefs::kZoom, prefs::kDefaultZoom);
}

} // namespace quillaby
