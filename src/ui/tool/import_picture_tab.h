#pragma once

#include <QWidget>

namespace quillaby {
class ImportModel;
}

namespace quillaby::ui {

// The frame tool dialog's Import Picture page over an import model: the image view with its
// selection marquee, the Left/Top/Width/Height edits, "View Frame", the magnifier and the
// transparency group.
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
    int ZoomLevel() const { return m_zoomLevel; }
    void SetZoomLevel(int level) { m_zoomLevel = level; }

private:
    ImportModel* m_model = nullptr;
    int m_zoomLevel = 4;
};

} // namespace quillaby::ui
