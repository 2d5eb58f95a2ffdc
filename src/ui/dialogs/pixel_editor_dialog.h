#pragma once

#include "app/frame_drawing.h"

#include <QDialog>

#include <functional>
#include <map>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace quillaby::ui {

class PixelCanvas;
class SwatchGrid;

// How the frame tool dialog or the pixel editor closed (one of ToolResult), for the model.
EditFrameResult EditFrameResultOf(int toolResult);

// The Edit Frame page's working frame through the pixel editor: its picture and hotspot come
// back into the editor unless the window was cancelled. The ToolResult it closed with.
int DrawWorkingFrame(FrameEditor& editor, Prompts& prompts, const EditFrameView* steps,
                     QWidget* parent);

// The pixel editor's window over a DrawFrameRequest: tools, colours, the canvas with its onion
// skin, a live preview of the animation, and the Edit Frame page's closing buttons. It closes
// with one of the frame tool dialog's ToolResult codes; the request's editor holds the picture.
class PixelEditorDialog : public QDialog
{
    Q_OBJECT
public:
    PixelEditorDialog(DrawFrameRequest& request, Prompts& prompts, ProgramOptions* options,
                      QWidget* parent = nullptr);
    ~PixelEditorDialog() override;

    PixelCanvas* canvas() const { return m_canvas; }
    QAbstractButton* toolButton(drawing::ToolKind tool) const { return m_toolButtons.at(tool); }
    QCheckBox* onionBox() const { return m_onion; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* previewLabel() const { return m_preview; }

    void SetZoom(int zoom);
    void ZoomToFit();
    void ChooseTool(drawing::ToolKind tool);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildToolBox();
    QWidget* BuildColors();
    QWidget* BuildSide();
    void Changed();
    void ShowColors();
    void ShowPointer(int x, int y);
    void UpdateOnion();
    void NextPreviewStep();
    void Run(const std::function<void()>& action);
    void ChooseColor(drawing::Button which);
    void StepZoom(int direction);

    DrawFrameRequest& m_request;
    drawing::PixelEditor& m_editor;
    Prompts& m_prompts;
    ProgramOptions* m_options;
    QScrollArea* m_area = nullptr;
    PixelCanvas* m_canvas = nullptr;
    std::map<drawing::ToolKind, QAbstractButton*> m_toolButtons;
    QSpinBox* m_brush = nullptr;
    QCheckBox* m_filled = nullptr;
    QCheckBox* m_eight = nullptr;
    QSpinBox* m_tolerance = nullptr;
    QCheckBox* m_mirrorX = nullptr;
    QCheckBox* m_mirrorY = nullptr;
    QToolButton* m_primary = nullptr;
    QToolButton* m_secondary = nullptr;
    SwatchGrid* m_swatches = nullptr;
    QCheckBox* m_onion = nullptr;
    QSlider* m_opacity = nullptr;
    QSpinBox* m_onionCount = nullptr;
    QLabel* m_preview = nullptr;
    QTimer* m_previewTimer = nullptr;
    int m_previewStep = 0;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace quillaby::ui
