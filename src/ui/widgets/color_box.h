#pragma once

#include "platform/color.h"

#include <QComboBox>

namespace quillaby::ui {

// A drop-down of named colours, each with its swatch: the standard and extended colours, the
// system colours when asked for, and a "Custom" entry holding any other colour it is given.
class ColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorBox(bool systemColors = false, QWidget* parent = nullptr);

    // Shows the colour (the named entry when it has one); emits nothing.
    void SetColor(TColor color);
    TColor Color() const;

signals:
    // The user chose an entry.
    void ColorChosen(TColor color);

private:
    void SetItemColor(int index, TColor color);
    int m_customIndex = 0;
};

} // namespace quillaby::ui
