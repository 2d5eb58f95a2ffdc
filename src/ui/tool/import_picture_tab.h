#pragma once

#include "platform/color.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace quillaby {
class ImportModel;
}

namespace quillaby::ui {

class NamedColorBox;
class ImageView;
class Magnifier;

// The frame tool dialog's Import Picture page over an import model: the image view with its
// selection marquee, the Left/Top/Width/Height edits, "View Frame", the magnifier and the
// transparency group. Every change goes straight into the model; the page only shows it.
class ImportPictureTab : public QWidget
{
    Q_OBJECT
public:
    explicit ImportPictureTab(QWidget* parent = nullptr);

    // Shows the model's work image, entries, edits and transparency settings; the model outlives
    // the page's use of it.
    void SetModel(ImportModel* model);
    // What OK does on this page: stores the selection; false, with the error shown, when the
    // selection is not valid (the dialog then stays open).
    bool Accept();
    // "Zoom Level:" of the magnifier, 1..10, stored with the dialog's placement.
    int ZoomLevel() const;
    void SetZoomLevel(int level);

    ImageView* view() const { return m_view; }
    Magnifier* magnifier() const { return m_magnifier; }
    QComboBox* frameList() const { return m_frames; }
    QSpinBox* leftEdit() const { return m_left; }
    QSpinBox* topEdit() const { return m_top; }
    QSpinBox* widthEdit() const { return m_width; }
    QSpinBox* heightEdit() const { return m_height; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    NamedColorBox* colorBox() const { return m_color; }
    QToolButton* pickerButton() const { return m_picker; }
    QCheckBox* makeTransparentBox() const { return m_makeTransparent; }
    QCheckBox* keepAlphaBox() const { return m_keepAlpha; }
    QCheckBox* everyFrameBox() const { return m_everyFrame; }

private:
    QWidget* BuildSelectionGroup();
    QWidget* BuildTransparencyGroup();
    void ShowModel();
    void ShowPicture();
    void ShowSelection();
    void EditsChanged();
    void MarqueeChanged();
    void SetTransparencyColor(TColor color);
    void PickerToggled(bool on);
    void PixelPicked(QPoint pixel);

    ImportModel* m_model = nullptr;
    bool m_showing = false;

    ImageView* m_view = nullptr;
    Magnifier* m_magnifier = nullptr;
    QSpinBox* m_zoom = nullptr;
    QComboBox* m_frames = nullptr;
    QCheckBox* m_everyFrame = nullptr;
    QSpinBox* m_left = nullptr;
    QSpinBox* m_top = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QPushButton* m_selectAll = nullptr;
    NamedColorBox* m_color = nullptr;
    QToolButton* m_colorDialog = nullptr;
    QToolButton* m_picker = nullptr;
    QCheckBox* m_makeTransparent = nullptr;
    QCheckBox* m_keepAlpha = nullptr;
};

} // namespace quillaby::ui
