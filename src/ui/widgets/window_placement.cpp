/*
 * Moves a window to the placement stored under a name, and stores its current placement, leaving
 * the stored format and its rules to StoredPlacement and StorePlacement.
 */
#include "ui/widgets/window_placement.h"

#include "app/window_placement.h"

#include <QRect>
#include <QWidget>

namespace quillaby::ui {

void RestoreWindowPlacement(QWidget& window, const Preferences& preferences,
                            const std::string& name)
{
    const RestoredPlacement restored =
        StoredPlacement(preferences, name, window.minimumWidth(), window.minimumHeight());
    if (restored.normal) {
        window.resize(restored.normal->width, restored.normal->height);
        window.move(restored.normal->x, restored.normal->y);
    }
    // Only the maximised flag is set or cleared; the window's other state bits are kept.
    window.setWindowState(restored.maximized ? window.windowState() | Qt::WindowMaximized
                                             : window.windowState() & ~Qt::WindowMaximized);
}

void SaveWindowPlacement(const QWidget& window, Preferences& preferences, const std::string& name)
{
    const bool maximized = window.isMaximized();
    // A maximised window stores its normal geometry, the size and place it returns to when
    // unmaximised.
    const QRect normal = maximized ? window.normalGeometry() : window.geometry();
    StorePlacement(preferences, name,
                   {normal.x(), normal.y(), normal.width(), normal.height(), false, 0}, maximized,
                   static_cast<int>(window.windowState()));
}

} // namespace quillaby::ui
