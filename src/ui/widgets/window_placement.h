#pragma once

#include "app/preferences.h"

#include <string>

class QWidget;

namespace quillaby::ui {

// The window's size, place and maximised state, kept in the preferences under `name` by the
// one rule of app/window_placement.h. Restoring changes nothing that is not stored.
void RestoreWindowPlacement(QWidget& window, const Preferences& preferences,
                            const std::string& name);
void SaveWindowPlacement(const QWidget& window, Preferences& preferences, const std::string& name);

} // namespace quillaby::ui
