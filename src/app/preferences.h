#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// Where a window was and how big it was; the windows fill and read it.
struct WindowPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    int state = 0;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

namespace prefs {
inline constexpr const char* kFileName = "QuillabyPref.xml";
inline constexpr const char* kFolderName = "Quillaby";
inline constexpr const char* kRoot = "QuillabyPreferences";

inline constexpr const char* kMainWindow = "fanitoavi";
inline constexpr const char* kToolWindow = "ftool";
inline constexpr const char* kBrowserWindow = "fbrowse";

inline constexpr const char* kMaximizeWindow = "MaximizeWindow";
inline constexpr const char* kExportFormat = "ExportFormat";
inline constexpr const char* kResizeMethod = "ResizeMethod";
inline constexpr const char* kExportBackground = "cfondcol.Selected";
inline constexpr const char* kWindowMaximized = "WindowMaximized";
inline constexpr const char* kCustomColors = "CustomColors";
inline constexpr const char* kZoom = "ZoomEdit.Value";
inline constexpr const char* kLastVisitedPath = "LastVisitedPath";
inline constexpr const char* kPreviewWidth = "PPreview.Width";

inline constexpr int kDefaultExportFormat = 0;
inline constexpr int kDefaultResizeMethod = 1;
inline constexpr int kDefaultZoom = 2;
} // namespace prefs

// "TRUE", "YES", "Y" and "FALSE", "NO", "N", in any case; anything else is no answer.
std::optional<bool> ParseBool(const std::string& text);

// The settings kept between runs in one XML file: each window's placement and named values, and
// the recently opened files. Setting a value changes only memory; Save writes the whole file at
// once through a temporary file, so a crash never leaves half a file.
class Preferences
{
public:
    // The file beside the program when it exists, is well-formed and can be written back;
    // otherwise the per-user one. Nothing here is reported: a refused candidate is passed over.
    static std::string ChooseFile(const std::string& programFolder,
                                  const std::string& userDataFolder);
    // $XDG_CONFIG_HOME or ~/.config on Linux, the roaming application-data folder on Windows.
    static std::string UserDataFolder();

    // Reads the file now. A missing file gives the defaults; a damaged one gives the defaults
    // and is kept beside as "<name>.damaged" so the next save does not destroy it; later damaged
    // files go to "<name>.damaged.2" to ".4", the oldest of those giving way when all are taken.
    explicit Preferences(std::string path);

    const std::string& Path() const { return m_path; }
    bool WasDamaged() const { return m_damaged; }

    std::optional<std::string> Value(const std::string& window, const std::string& key) const;
    std::string ValueOr(const std::string& window, const std::string& key,
                        const std::string& fallback) const;
    int IntValueOr(const std::string& window, const std::string& key, int fallback) const;
    void SetValue(const std::string& window, const std::string& key, const std::string& value);

    std::optional<WindowPlacement> Placement(const std::string& window) const;
    void SetPlacement(const std::string& window, const WindowPlacement& placement);

    // The main window's recently opened files, newest first.
    std::vector<std::string> RecentFiles() const;
    void SetRecentFiles(const std::vector<std::string>& files);

    // Writes everything; false when the file could not be written (the values stay in memory).
    bool Save();

    int ExportFormat() const;
    int ResizeMethod() const;
    int Zoom() const;

private:
    struct WindowSettings
    {
        std::optional<WindowPlacement> placement;
        std::map<std::string, std::string> values;
        std::vector<std::string> recent;
    };

    void Load();

    std::string m_path;
    bool m_damaged = false;
    std::map<std::string, WindowSettings> m_windows;
};

} // namespace quillaby
