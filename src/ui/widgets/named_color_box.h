#pragma once

#include "platform/color.h"

#include <QComboBox>

namespace quillaby::ui {

// A colour list with names: the sixteen standard colours, the four extended ones, and
// "Custom..." which asks for any colour with the colour dialog and keeps it as its own entry.
class NamedColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit NamedColorBox(const QString& name, QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    // Selects the named entry of the colour, or makes it the custom entry.
    void SetColor(TColor color);
    // The caption of the colour dialog "Custom..." opens (the box's name unless set).
    QString dialogTitle;

signals:
    void colorChanged(TColor color);

private:
    void Chosen(int index);

    TColor m_color = clFuchsia;
    int m_customIndex = -1;
    bool m_setting = false;
};

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

} // namespace quillaby::ui
