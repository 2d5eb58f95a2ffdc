/*
 * A modal drawing dialog that edits one frame's pixels through a drawing editor. DrawWorkingFrame
 * builds a DrawFrameRequest from a FrameEditor and its drawing context, runs PixelEditorDialog
 * with exec, and stores the edited drawing back for every result except cancel. The dialog puts a
 * tool box, a scrollable PixelCanvas and a side column (colours, onion skin, animation preview,
 * zoom) around the editor taken from the request. Buttons and shortcuts send commands through Run,
 * which wraps them in RunCommand and then refreshes the canvas and colour boxes. A timer cycles
 * the preview through the context's steps at their own rates, showing the live picture in place of
 * the current step.
 */
#include "ui/dialogs/pixel_editor_dialog.h"

#include "app/command_boundary.h"
#include "app/frame_editor.h"
#include "imaging/frame_access.h"
#include "ui/image_conversion.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/widgets/checkerboard.h"
#include "ui/widgets/pixel_canvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillaby::ui {

using drawing::Button;
using drawing::ToolKind;

namespace {

// Programs that read no alpha get the selection over white.
void ToClipboard(Prompts& prompts, const Bitmap32& picture)
{
    // Cut and Copy reach this from both the Selection buttons and Ctrl+X/Ctrl+C, so both paths
    // hand the clipboard the same two forms of the picture in one call.
    prompts.SetClipboardPicture(picture, OpaqueOver(picture, clWhite));
}

// Magnifications for StepZoom, which takes the first entry above the current zoom and the last one
// below it, so the list must stay ascending. At 8x, zoom in gives 12 and zoom out gives 6; 64
// matches the upper clamp in ZoomToFit.
constexpr int kZoomSteps[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};

// The invert pixel is tested first, so it is never described by its channels. Any zero alpha reads
// as "transparent" whatever its RGB, and alpha is added only when partial: red 255, alpha 128
// gives "red 255, green 0, blue 0, alpha 128".
QString ColorText(Color32 c)
{
    if (c == drawing::kInvertPixel)
        return "inverts the screen";
    if (AlphaOf32(c) == 0)
        return "transparent";
    QString text =
        QString("red %1, green %2, blue %3").arg(RedOf32(c)).arg(GreenOf32(c)).arg(BlueOf32(c));
    if (AlphaOf32(c) != 255)
        text += QString(", alpha %1").arg(AlphaOf32(c));
    return text;
}

// One swatch as the colour boxes and the palette show it: the checkerboard under what is see-
// through, and half black, half white for the pixel that inverts the screen.
void PaintSwatch(QPainter& painter, const QRect& box, Color32 c)
{
    // Black fills the box and the left half is then painted white; a 24-pixel box gets 12 white
    // columns.
    if (c == drawing::kInvertPixel) {
        painter.fillRect(box, Qt::black);
        painter.fillRect(QRect(box.topLeft(), QSize(box.width() / 2, box.height())), Qt::white);
        return;
    }
    // The checkerboard starts at each box's own corner, and the colour goes on top with its alpha,
    // so a part-transparent colour lets the checks show through.
    PaintCheckerboard(painter, box, box.topLeft());
    painter.fillRect(box, QColor(RedOf32(c), GreenOf32(c), BlueOf32(c), AlphaOf32(c)));
}

// The 24x24 size matches the icon size set on the primary and secondary buttons. The border is
// pulled in by one pixel because a one-pixel outline from drawRect would otherwise fall outside
// the right and bottom edges.
QIcon SwatchIcon(Color32 c)
{
    QPixmap pixmap(24, 24);
    QPainter painter(&pixmap);
    PaintSwatch(painter, pixmap.rect(), c);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

// Only the three listed codes keep their meaning; kToolCancel and any other value become Cancel.
EditFrameResult EditFrameResultOf(int toolResult)
{
    switch (toolResult) {
    case kToolOk:
        return EditFrameResult::Ok;
    case kToolNext:
        return EditFrameResult::Next;
    case kToolPrevious:
        return EditFrameResult::Previous;
    default:
        return EditFrameResult::Cancel;
    }
}

// Copies the editor's drawing context, or uses a default one when there is none, and passes a
// default EditFrameView when steps is null. Next and Previous store the drawing just as OK does,
// which the buttons' tooltips promise. The raw dialog code is returned so the caller can map it
// with EditFrameResultOf.
int DrawWorkingFrame(FrameEditor& editor, Prompts& prompts, const EditFrameView* steps,
                     QWidget* parent)
{
    DrawingContext context;
    if (editor.drawingContext)
        context = *editor.drawingContext;
    // A braced list is evaluated left to right, so DrawingOf reads context.hotspot before the
    // context is moved into the request.
    DrawFrameRequest request{DrawingOf(editor, context.hotspot), steps ? *steps : EditFrameView{},
                             std::move(context), &editor.Options()};
    PixelEditorDialog dialog(request, prompts, &editor.Options(), parent);
    const int result = dialog.exec();
    if (result != kToolCancel)
        StoreDrawing(editor, request.editor);
    return result;
}

// The palette and the special pixels as a grid of swatches: the left button chooses the
// primary colour, the right one the secondary.
class SwatchGrid : public QWidget
{
public:
    // Called with the clicked colour and which button to set it for; while it is empty, clicks do
    // nothing.
    std::function<void(Color32, Button)> chosen;

    explicit SwatchGrid(std::vector<Color32> swatches) : m_swatches(std::move(swatches))
    {
        setAccessibleName("Palette");
        setToolTip("Left click: primary colour; right click: secondary colour");
        // Rows are rounded up: 17 swatches fill one row of 16 and start a second. The extra pixel
        // in each direction makes room for the outline drawn along the last right and bottom
        // edges.
        const int rows = (static_cast<int>(m_swatches.size()) + kColumns - 1) / kColumns;
        setFixedSize(kColumns * kSide + 1, rows * kSide + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Neighbouring outlines share their edges, because each box is kSide wide and drawRect
        // reaches one pixel past its right and bottom sides.
        for (std::size_t i = 0; i < m_swatches.size(); ++i) {
            const QRect box = Box(static_cast<int>(i));
            PaintSwatch(painter, box, m_swatches[i]);
            painter.setPen(QColor(80, 80, 80));
            painter.drawRect(box);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint p = event->position().toPoint();
        // Integer division picks the cell: a click at (30, 20) lands in row 1, column 2, giving
        // index 18. Clicks on the empty cells of a short last row give an index past the end and
        // are dropped.
        const int index = (p.y() / kSide) * kColumns + p.x() / kSide;
        if (index < 0 || index >= static_cast<int>(m_swatches.size()) || !chosen)
            return;
        // Only the right button sets the secondary colour; the left, the middle and any other
        // button set the primary.
        chosen(m_swatches[static_cast<std::size_t>(index)],
               event->button() == Qt::RightButton ? Button::Secondary : Button::Primary);
    }

private:
    static constexpr int kColumns = 16;
    static constexpr int kSide = 14;
    // Cells run left to right, then down, 16 to a row; cell 18 starts at (28, 14).
    QRect Box(int i) const
    {
        return {(i % kColumns) * kSide, (i / kColumns) * kSide, kSide, kSide};
    }
    std::vector<Color32> m_swatches;
};

// An empty caption gives the title "Draw" and leaves out the Previous and Next buttons, so only a
// request with a caption can step to another frame.
PixelEditorDialog::PixelEditorDialog(DrawFrameRequest& request, Prompts& prompts,
                                     ProgramOptions* options, QWidget* parent)
    : QDialog(parent), m_request(request), m_editor(request.editor), m_prompts(prompts),
      m_options(options)
{
    setWindowTitle(request.view.caption.empty() ? QString("Draw")
                                                : QString::fromStdString(request.view.caption));
    setAccessibleName("Draw");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(BuildToolBox());

    m_area = new QScrollArea;
    m_area->setAccessibleName("Drawing area");
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    // The canvas keeps the size its zoom gives it instead of stretching to the area; the area
    // centres a small picture and scrolls a large one.
    m_canvas = new PixelCanvas(m_editor, m_area);
    m_area->setWidget(m_canvas);
    m_area->setWidgetResizable(false);
    m_area->setMinimumSize(320, 320);
    body->addWidget(m_area, 1);
    body->addWidget(BuildSide());
    layout->addLayout(body, 1);

    m_status = new QLabel(" ");
    m_status->setAccessibleName("Pointer position and colour");
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox;
    if (!request.view.caption.empty()) {
        QPushButton* previous = buttons->addButton("Previous One", QDialogButtonBox::ActionRole);
        QPushButton* next = buttons->addButton("Next Frame", QDialogButtonBox::ActionRole);
        previous->setToolTip("Saves this frame and draws the previous one");
        next->setToolTip("Saves this frame and draws the next one");
        previous->setEnabled(request.view.previousEnabled);
        next->setEnabled(request.view.nextEnabled);
        // These end the dialog with the codes that DrawWorkingFrame stores like OK and that
        // EditFrameResultOf turns into Previous and Next.
        connect(previous, &QPushButton::clicked, this, [this] { done(kToolPrevious); });
        connect(next, &QPushButton::clicked, this, [this] { done(kToolNext); });
    }
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    ok->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_canvas, &PixelCanvas::pointerMoved, this, &PixelEditorDialog::ShowPointer);
    // Rebuilding the two swatch icons is skipped while the editor reports a stroke in progress.
    connect(m_canvas, &PixelCanvas::pictureEdited, this, [this] {
        if (!m_editor.Stroking())
            ShowColors(); // the picker changes colours
    });
    connect(m_canvas, &PixelCanvas::zoomStep, this, &PixelEditorDialog::StepZoom);

    m_previewTimer = new QTimer(this);
    connect(m_previewTimer, &QTimer::timeout, this, &PixelEditorDialog::NextPreviewStep);
    // The first step shown is the current one, which NextPreviewStep draws from the live picture;
    // the call also starts the timer that keeps the preview running.
    m_previewStep = request.context.current;
    NextPreviewStep();

    // These come after both columns are built: ChooseTool needs the buttons in m_toolButtons, and
    // UpdateOnion and SetZoom need the canvas and the side controls.
    ChooseTool(ToolKind::Pencil);
    ShowColors();
    UpdateOnion();
    SetZoom(8);
    resize(900, 640);
    m_canvas->setFocus();
}

PixelEditorDialog::~PixelEditorDialog() = default;

// One checkable button for each entry of drawing::kTools, two per row. The buttons share a
// QButtonGroup, which is exclusive by default, so checking one unchecks the rest. m_toolButtons
// maps each tool kind to its button for ChooseTool.
QWidget* PixelEditorDialog::BuildToolBox()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QGroupBox("Tools");
    auto* grid = new QGridLayout(tools);
    auto* group = new QButtonGroup(this);
    int index = 0;
    for (const drawing::ToolDefinition& tool : drawing::kTools) {
        auto* button = new QToolButton;
        button->setText(tool.name);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolTip(QString("%1 (%2)").arg(tool.name).arg(QChar(tool.key)));
        group->addButton(button);
        grid->addWidget(button, index / 2, index % 2);
        ++index;
        const ToolKind kind = tool.kind;
        connect(button, &QToolButton::clicked, this, [this, kind] { ChooseTool(kind); });
        m_toolButtons[kind] = button;
    }
    column->addWidget(tools);

    auto* options = new QGroupBox("Tool options");
    auto* form = new QGridLayout(options);
    m_brush = new QSpinBox;
    m_brush->setRange(1, 8);
    m_brush->setSuffix(" px");
    auto* brushLabel = new QLabel("&Brush size:");
    brushLabel->setBuddy(m_brush);
    form->addWidget(brushLabel, 0, 0);
    form->addWidget(m_brush, 0, 1);
    m_filled = new QCheckBox("&Filled shapes");
    form->addWidget(m_filled, 1, 0, 1, 2);
    m_eight = new QCheckBox("Fill across &diagonals");
    m_eight->setToolTip("Fill through pixels that touch only at a corner (8-connected)");
    form->addWidget(m_eight, 2, 0, 1, 2);
    m_tolerance = new QSpinBox;
    m_tolerance->setRange(0, 255);
    auto* toleranceLabel = new QLabel("&Tolerance:");
    toleranceLabel->setBuddy(m_tolerance);
    form->addWidget(toleranceLabel, 3, 0);
    form->addWidget(m_tolerance, 3, 1);
    m_mirrorX = new QCheckBox("Mirror &left-right");
    m_mirrorY = new QCheckBox("Mirror &top-bottom");
    form->addWidget(m_mirrorX, 4, 0, 1, 2);
    form->addWidget(m_mirrorY, 5, 0, 1, 2);
    column->addWidget(options);

    // Any change copies all five settings from the panel, so the editor matches the whole panel
    // rather than only the control that changed.
    auto apply = [this] {
        m_editor.settings.brushSize = m_brush->value();
        m_editor.settings.filled = m_filled->isChecked();
        m_editor.settings.eightConnected = m_eight->isChecked();
        m_editor.settings.tolerance = m_tolerance->value();
        m_editor.settings.mirror = {m_mirrorX->isChecked(), m_mirrorY->isChecked()};
    };
    connect(m_brush, &QSpinBox::valueChanged, this, apply);
    connect(m_tolerance, &QSpinBox::valueChanged, this, apply);
    for (QCheckBox* check : {m_filled, m_eight, m_mirrorX, m_mirrorY})
        connect(check, &QCheckBox::toggled, this, apply);

    auto* edit = new QGroupBox("Selection");
    auto* editGrid = new QGridLayout(edit);
    struct Command
    {
        const char* text;
        const char* tip;
        std::function<void()> run;
    };
    // The Selection buttons' commands; each runs through Run, so it gets the RunCommand wrapper
    // and the refresh that follows. Several are also reached through the Ctrl shortcuts in
    // keyPressEvent.
    const Command commands[] = {
        {"Undo", "Undo the last stroke (Ctrl+Z)", [this] { m_editor.Undo(); }},
        {"Redo", "Redo (Ctrl+Y)", [this] { m_editor.Redo(); }},
        {"Cut", "Cut the selection to the clipboard (Ctrl+X)",
         [this] { ToClipboard(m_prompts, m_editor.Cut()); }},
        {"Copy", "Copy the selection to the clipboard (Ctrl+C)",
         [this] { ToClipboard(m_prompts, m_editor.Copy()); }},
        {"Paste", "Paste the clipboard's picture as a selection (Ctrl+V)",
         [this] { PasteIntoDrawing(m_editor, m_prompts, m_options); }},
        {"Select all", "Select the whole picture (Ctrl+A)", [this] { m_editor.SelectAll(); }},
        {"Deselect", "Drop the selection", [this] { m_editor.Deselect(); }},
        {"Flip left-right", "Flip the selection (or the picture) left to right",
         [this] { m_editor.FlipSelection(true); }},
        {"Flip top-bottom", "Flip the selection (or the picture) top to bottom",
         [this] { m_editor.FlipSelection(false); }},
        {"Rotate left", "Rotate the selection a quarter turn anticlockwise",
         [this] { m_editor.RotateSelection(false); }},
        {"Rotate right", "Rotate the selection a quarter turn clockwise",
         [this] { m_editor.RotateSelection(true); }},
    };
    // The counter from the tool grid is reset so the Selection grid starts at its own first row.
    index = 0;
    for (const Command& command : commands) {
        auto* button = new QToolButton;
        button->setText(command.text);
        button->setToolTip(command.tip);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        editGrid->addWidget(button, index / 2, index % 2);
        ++index;
        // The action is captured by value because the commands array is local and ends when this
        // method returns.
        connect(button, &QToolButton::clicked, this, [this, run = command.run] { Run(run); });
    }
    column->addWidget(edit);
    column->addStretch();
    return box;
}

// The onion skin starts on, at 30 percent opacity (5 to 80 allowed) and one frame each way (up to
// three).
QWidget* PixelEditorDialog::BuildSide()
{
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(BuildColors());

    auto* onion = new QGroupBox("Onion skin");
    auto* grid = new QGridLayout(onion);
    m_onion = new QCheckBox("Show &neighbouring frames");
    m_onion->setChecked(true);
    grid->addWidget(m_onion, 0, 0, 1, 2);
    m_opacity = new QSlider(Qt::Horizontal);
    m_opacity->setRange(5, 80);
    m_opacity->setValue(30);
    m_opacity->setAccessibleName("Onion skin opacity");
    grid->addWidget(new QLabel("Opacity:"), 1, 0);
    grid->addWidget(m_opacity, 1, 1);
    m_onionCount = new QSpinBox;
    m_onionCount->setRange(1, 3);
    auto* countLabel = new QLabel("&Frames each way:");
    countLabel->setBuddy(m_onionCount);
    grid->addWidget(countLabel, 2, 0);
    grid->addWidget(m_onionCount, 2, 1);
    column->addWidget(onion);
    // Each of the three controls rebuilds the whole onion list instead of patching it.
    connect(m_onion, &QCheckBox::toggled, this, &PixelEditorDialog::UpdateOnion);
    connect(m_opacity, &QSlider::valueChanged, this, &PixelEditorDialog::UpdateOnion);
    connect(m_onionCount, &QSpinBox::valueChanged, this, &PixelEditorDialog::UpdateOnion);

    auto* previewBox = new QGroupBox("Preview");
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_preview = new QLabel;
    m_preview->setAccessibleName("Animation preview");
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(72, 72);
    previewLayout->addWidget(m_preview);
    column->addWidget(previewBox);

    auto* zoomRow = new QHBoxLayout;
    auto* zoomOut = new QToolButton;
    zoomOut->setText("-");
    zoomOut->setToolTip("Zoom out (-)");
    zoomOut->setAccessibleName("Zoom out");
    auto* zoomIn = new QToolButton;
    zoomIn->setText("+");
    zoomIn->setToolTip("Zoom in (+)");
    zoomIn->setAccessibleName("Zoom in");
    auto* fit = new QToolButton;
    fit->setText("Fit");
    fit->setToolTip("Zoom to fit the window");
    m_zoomLabel = new QLabel;
    zoomRow->addWidget(zoomOut);
    zoomRow->addWidget(m_zoomLabel);
    zoomRow->addWidget(zoomIn);
    zoomRow->addWidget(fit);
    column->addLayout(zoomRow);
    connect(zoomOut, &QToolButton::clicked, this, [this] { StepZoom(-1); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { StepZoom(1); });
    connect(fit, &QToolButton::clicked, this, &PixelEditorDialog::ZoomToFit);
    column->addStretch();
    return side;
}

// For a paletted image the colour buttons lose the "click to choose another" hint, and ChooseColor
// does nothing; colours then come only from the swatch grid.
QWidget* PixelEditorDialog::BuildColors()
{
    auto* box = new QGroupBox("Colours");
    auto* layout = new QVBoxLayout(box);
    auto* row = new QHBoxLayout;
    m_primary = new QToolButton;
    m_primary->setAccessibleName("Primary colour");
    m_primary->setIconSize(QSize(24, 24));
    m_secondary = new QToolButton;
    m_secondary->setAccessibleName("Secondary colour");
    m_secondary->setIconSize(QSize(24, 24));
    auto* swap = new QToolButton;
    swap->setText("Swap");
    swap->setToolTip("Swap the primary and secondary colours (X)");
    row->addWidget(m_primary);
    row->addWidget(m_secondary);
    row->addWidget(swap);
    row->addStretch();
    layout->addLayout(row);
    const bool paletted = IsPaletted(m_editor.Image().format);
    const QString choose = paletted ? QString() : QString("; click to choose another");
    m_primary->setToolTip("Primary colour (left button)" + choose);
    m_secondary->setToolTip("Secondary colour (right button)" + choose);
    connect(m_primary, &QToolButton::clicked, this, [this] { ChooseColor(Button::Primary); });
    connect(m_secondary, &QToolButton::clicked, this, [this] { ChooseColor(Button::Secondary); });
    connect(swap, &QToolButton::clicked, this, [this] {
        m_editor.SwapColors();
        ShowColors();
    });

    // The grid is filled once from the image as it stands when the dialog opens.
    m_swatches = new SwatchGrid(drawing::Swatches(m_editor.Image()));
    m_swatches->chosen = [this](Color32 c, Button which) {
        m_editor.SetColor(which, c);
        ShowColors();
    };
    layout->addWidget(m_swatches);
    return box;
}

// Clicking the primary or secondary colour box opens QColorDialog, which offers an alpha channel
// only when the image has alpha. A cancelled dialog returns an invalid colour, and the current
// colours then stay as they are.
void PixelEditorDialog::ChooseColor(Button which)
{
    if (IsPaletted(m_editor.Image().format))
        return; // the palette's swatches are the choice
    const Color32 current = which == Button::Primary ? m_editor.Primary() : m_editor.Secondary();
    QColorDialog::ColorDialogOptions flags;
    if (drawing::HasAlpha(m_editor.Image()))
        flags |= QColorDialog::ShowAlphaChannel;
    // An image without alpha opens the dialog at full opacity even when the current colour is
    // transparent: alpha 0 with red 10 starts the dialog at red 10, alpha 255.
    const QColor chosen = QColorDialog::getColor(
        QColor(RedOf32(current), GreenOf32(current), BlueOf32(current),
               AlphaOf32(current) == 0 && !drawing::HasAlpha(m_editor.Image())
                   ? 255
                   : AlphaOf32(current)),
        this, which == Button::Primary ? "Primary colour" : "Secondary colour", flags);
    if (!chosen.isValid())
        return;
    // MakeColor32 takes alpha first, then red, green and blue.
    m_editor.SetColor(which,
                      MakeColor32(chosen.alpha(), chosen.red(), chosen.green(), chosen.blue()));
    ShowColors();
}

// Refreshes both the icons and the spoken descriptions, so a screen reader hears the same colour
// that is drawn.
void PixelEditorDialog::ShowColors()
{
    m_primary->setIcon(SwatchIcon(m_editor.Primary()));
    m_secondary->setIcon(SwatchIcon(m_editor.Secondary()));
    m_primary->setAccessibleDescription(ColorText(m_editor.Primary()));
    m_secondary->setAccessibleDescription(ColorText(m_editor.Secondary()));
}

// Called from the tool buttons, from letter keys and from the constructor. Checking the button
// inside the exclusive group also unchecks the one for the previous tool.
void PixelEditorDialog::ChooseTool(ToolKind tool)
{
    m_editor.SetTool(tool);
    m_toolButtons.at(tool)->setChecked(true);
}

// The canvas is redrawn and the colour boxes refreshed together, since commands such as Undo can
// change the colours as well as the pixels.
void PixelEditorDialog::Changed()
{
    m_canvas->PictureChanged();
    ShowColors();
}

// Changed runs once RunCommand returns, so every button and shortcut command ends with the canvas
// and colour boxes brought up to date.
void PixelEditorDialog::Run(const std::function<void()>& action)
{
    RunCommand(m_prompts, action);
    Changed();
}

// A negative x means the pointer left the picture, and the status returns to the single space it
// started with; otherwise it reads like "12, 5: transparent".
void PixelEditorDialog::ShowPointer(int x, int y)
{
    if (x < 0) {
        m_status->setText(" ");
        return;
    }
    const Color32 c = m_editor.Image().pixels.Pixel(x, y);
    m_status->setText(QString("%1, %2: %3").arg(x).arg(y).arg(ColorText(c)));
}

// OnionStepsOf picks the neighbouring step indices around the current one. The list holds the
// earlier steps, then the later ones, each farthest to nearest; an unchecked box sends an empty
// list, which removes the onion. The slider's percent becomes the fraction passed to the canvas:
// 30 gives 0.3.
void PixelEditorDialog::UpdateOnion()
{
    const DrawingContext& context = m_request.context;
    std::vector<QImage> pictures;
    if (m_onion->isChecked()) {
        const OnionSteps steps = OnionStepsOf(context.current, m_onionCount->value(),
                                              static_cast<int>(context.steps.size()));
        // The farthest first, so the nearest lies on top.
        for (auto it = steps.before.rbegin(); it != steps.before.rend(); ++it)
            pictures.push_back(ToQImage(context.steps[static_cast<std::size_t>(*it)]));
        for (auto it = steps.after.rbegin(); it != steps.after.rend(); ++it)
            pictures.push_back(ToQImage(context.steps[static_cast<std::size_t>(*it)]));
    }
    // The opacity and count controls only make sense with the onion shown, so they follow the
    // checkbox.
    m_opacity->setEnabled(m_onion->isChecked());
    m_onionCount->setEnabled(m_onion->isChecked());
    m_canvas->SetOnion(std::move(pictures), m_opacity->value() / 100.0);
}

// Runs on every timer tick. The live picture stands in for the current step, and also for the case
// of no steps or an index past the end.
void PixelEditorDialog::NextPreviewStep()
{
    const DrawingContext& context = m_request.context;
    const int count = static_cast<int>(context.steps.size());
    QImage shown;
    if (count == 0 || m_previewStep == context.current || m_previewStep >= count) {
        Bitmap32 live = m_editor.Image().pixels;
        // In a copy of the picture, pixels with zero alpha are set to 0 when the image has no
        // alpha channel.
        if (!drawing::HasAlpha(m_editor.Image()))
            for (Color32& c : live.Pixels())
                if (AlphaOf32(c) == 0)
                    c = 0;
        shown = ToQImage(live);
    } else {
        shown = ToQImage(context.steps[static_cast<std::size_t>(m_previewStep)]);
    }
    // Shown at actual size over a checkerboard, so see-through pixels are visible.
    QPixmap pixmap(shown.size());
    {
        QPainter painter(&pixmap);
        PaintCheckerboard(painter, pixmap.rect(), QPoint(0, 0));
        painter.drawImage(0, 0, shown);
    }
    m_preview->setPixmap(pixmap);
    // The rate used is the one for the step just shown, counted in sixtieths of a second; steps
    // default to 10 when missing.
    const int rate = count > 0 && m_previewStep < count
                         ? context.rates[static_cast<std::size_t>(m_previewStep)]
                         : 10;
    // With no steps the index stays put, so the live picture is redrawn on each tick.
    if (count > 0)
        m_previewStep = (m_previewStep + 1) % count;
    // A rate of 10 gives 166 ms; the lower bound of 1 keeps the interval at least 16 ms.
    // Restarting the timer from its own timeout sets the next step's interval.
    m_previewTimer->start(std::max(rate, 1) * 1000 / 60);
}

void PixelEditorDialog::SetZoom(int zoom)
{
    m_canvas->SetZoom(zoom);
    // The label shows the canvas's zoom as read back after the change, rather than the value asked
    // for.
    m_zoomLabel->setText(QString("%1x").arg(m_canvas->Zoom()));
}

// Works from the current zoom even when it is not in kZoomSteps: after a fit to 5x, zoom in gives
// 6 and zoom out gives 4. At 64 or at 1 there is no further entry, and the zoom stays put.
void PixelEditorDialog::StepZoom(int direction)
{
    const int current = m_canvas->Zoom();
    int next = current;
    if (direction > 0) {
        for (const int z : kZoomSteps)
            if (z > current) {
                next = z;
                break;
            }
    } else {
        for (const int z : kZoomSteps)
            if (z < current)
                next = z;
    }
    SetZoom(next);
}

// Picks the largest whole zoom at which the picture fits the visible area, from 1 to 64. A 600x400
// area and a 32x32 picture give min(18, 12) = 12, so 12x. An image with no size leaves the zoom
// unchanged.
void PixelEditorDialog::ZoomToFit()
{
    const QSize room = m_area->viewport()->size();
    const drawing::CanvasImage& image = m_editor.Image();
    if (image.Width() <= 0 || image.Height() <= 0)
        return;
    SetZoom(
        std::clamp(std::min(room.width() / image.Width(), room.height() / image.Height()), 1, 64));
}

// Shift is masked out of the test, so Ctrl+Shift+Z counts as a Ctrl shortcut and redoes, and
// Shift+letter still picks a tool. Shifted keys such as plus also pass as unmodified.
void PixelEditorDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Z: {
            const bool redo = event->modifiers() & Qt::ShiftModifier;
            return Run([this, redo] {
                if (redo)
                    m_editor.Redo();
                else
                    m_editor.Undo();
            });
        }
        case Qt::Key_Y:
            return Run([this] { m_editor.Redo(); });
        case Qt::Key_C:
            return Run([this] { ToClipboard(m_prompts, m_editor.Copy()); });
        case Qt::Key_X:
            return Run([this] { ToClipboard(m_prompts, m_editor.Cut()); });
        case Qt::Key_V:
            return Run([this] { PasteIntoDrawing(m_editor, m_prompts, m_options); });
        case Qt::Key_A:
            return Run([this] { m_editor.SelectAll(); });
        default:
            break;
        }
    } else if (modifiers == Qt::NoModifier) {
        const int key = event->key();
        // Equal shares the key with plus on many layouts, so it zooms in without Shift.
        if (key == Qt::Key_Plus || key == Qt::Key_Equal)
            return StepZoom(1);
        if (key == Qt::Key_Minus)
            return StepZoom(-1);
        // X is tested before the tool letters, so it always swaps colours and never picks a tool.
        if (key == Qt::Key_X) {
            m_editor.SwapColors();
            return ShowColors();
        }
        // The current tool is passed along with the letter; when ToolForKey gives no tool, the key
        // falls through to QDialog.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            if (const auto tool = drawing::ToolForKey(static_cast<char>('A' + (key - Qt::Key_A)),
                                                      m_editor.Tool()))
                return ChooseTool(*tool);
    }
    // Keys not handled here go to QDialog, which, for one, rejects the dialog on Escape.
    QDialog::keyPressEvent(event);
}

} // namespace quillaby::ui
