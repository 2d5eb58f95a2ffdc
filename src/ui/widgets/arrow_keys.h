#pragma once

#include <Qt>

#include <optional>

namespace quillaby::ui {

// The one-pixel step an arrow key asks for; nothing for any other key.
struct ArrowStep
{
    int dx = 0;
    int dy = 0;
};

inline std::optional<ArrowStep> ArrowStepOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return ArrowStep{-1, 0};
    case Qt::Key_Right:
        return ArrowStep{1, 0};
    case Qt::Key_Up:
        return ArrowStep{0, -1};
    case Qt::Key_Down:
        return ArrowStep{0, 1};
    default:
        return std::nullopt;
    }
}

} // namespace quillaby::ui
