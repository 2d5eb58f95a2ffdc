#pragma once

#include "app/preferences.h"

#include <optional>
#include <string>

namespace quillaby {

// What a window gets back when it opens again.
struct RestoredPlacement
{
    std::optional<WindowPlacement> normal; // size at least the window's minimum
    bool maximized = false;
};

// One rule for every window: a maximised window is kept with the size and place it has when it
// is not maximised, and with its maximised state; it comes back at that size and place and is
// then maximised, so that leaving the maximised state gives back the window the user had. The
// state is also written under the named value the preferences file has for it ("MaximizeWindow"
// for the main window, "WindowMaximized" for the frame tool), which is what is read back where
// there is one.
void StorePlacement(Preferences& preferences, const std::string& window,
                    const WindowPlacement& normal, bool maximized, int state);
RestoredPlacement StoredPlacement(const Preferences& preferences, const std::string& window,
                                  int minimumWidth, int minimumHeight);

} // namespace quillaby
