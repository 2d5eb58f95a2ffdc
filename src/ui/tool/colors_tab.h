#pragma once

#include "document/ex_icon.h"
#include "imaging/color_depth.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace quillaby::ui {

class FramePreview;

// "Colors": the colour format to convert every frame to, with the first frame before and after
// the change, redrawn on every change of an option.
class ColorsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ColorsTab(QWidget* parent = nullptr);

    // The first frame (copied) and the key the document's frames are converted with: its format
    // is shown as the current one and cannot be chosen; "High colors (24-bit)" is selected.
    void SetFrame(const TKExIconCursor& first, TColor key);
    ColorDepthOptions Options() const;

    QRadioButton* formatChoice(PixelFormat format) const;
    QCheckBox* shadowOption() const { return m_shadow; }
    QCheckBox* keepTransparencyOption() const { return m_keep; }
    QLabel* currentFormatText() const { return m_current; }
    FramePreview* beforePicture() const { return m_before; }
    FramePreview* afterPicture() const { return m_after; }

private:
    void Changed();

    std::unique_ptr<TKExIcon> m_frame;
    TColor m_key = clWhite;
    QLabel* m_current;
    QRadioButton* m_formats[5];
    QCheckBox* m_shadow;
    QCheckBox* m_keep;
    FramePreview* m_before;
    FramePreview* m_after;
};

} // namespace quillaby::ui
