/*
 * Saves and restores a window's normal placement and its maximised state through Preferences. For
 * the main window and the tool window, the state is also written to and read from a named value,
 * which then takes precedence over the flag stored with the placement. Other windows rely on that
 * stored flag alone.
 */
#include "app/window_placement.h"

#include <algorithm>

namespace quillaby {
namespace {

const char* MaximizedKey(const std::string& window)
{
    if (window == prefs::kMainWindow)
        return prefs::kMaximizeWindow;
    if (window == prefs::kToolWindow)
        return prefs::kWindowMaximized;
    return nullptr;
}

} // namespace

void StorePlacement(Preferences& preferences, const std::string& window,
                    const WindowPlacement& normal, bool maximized, int state)
{
    WindowPlacement placement = normal;
    placement.maximized = maximized;
    placement.state = state;
    preferences.SetPlacement(window, placement);
    if (const char* key = MaximizedKey(window))
        preferences.SetValue(window, key, maximized ? "1" : "0");
}

RestoredPlacement StoredPlacement(const Preferences& preferences, const std::string& window,
                                  int minimumWidth, int minimumHeight)
{
    RestoredPlacement restored;
    restored.normal = preferences.Placement(window);
    if (restored.normal) {
        // A stored 200-pixel width with a minimum of 320 comes back as 320; a larger stored size
        // is kept.
        restored.normal->width = std::max(restored.normal->width, minimumWidth);
        restored.normal->height = std::max(restored.normal->height, minimumHeight);
    }
    if (const char* key = MaximizedKey(window))
        restored.maximized = preferences.ValueOr(window, key, "") == "1";
    else
        restored.maximized = restored.normal && restored.normal->maximized;
    return restored;
}

} // namespace quillaby
