#pragma once

#include <QLabel>
#include <QString>

namespace quillaby::ui {

// A label showing a value beside its caption: a screen reader reaches the value on its own, so
// its name carries the caption too ("Dimensions: Height: 32 - Width: 32").
inline void ShowValue(QLabel* value, const QString& caption, const QString& text)
{
    value->setText(text);
    value->setAccessibleName(text.isEmpty() ? caption : caption + ' ' + text);
}

} // namespace quillaby::ui
