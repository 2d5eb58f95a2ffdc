/*
 * Builds the Edit Frame page, which edits one frame through a FrameEditor supplied by SetEditor:
 * its preview, timing, background colour and a column of operations. Each operation runs through
 * RunOnFrame, which does nothing without an editor holding a frame. Otherwise it runs the action
 * under RunCommand with the Prompts given to SetEditor and redraws the preview from the editor.
 * Next Frame, Previous One and the pixel editor's own step results leave the page through
 * closeRequested. A drawing that ends on a step change sets drawOnOpen, so the following SetEditor
 * reopens the drawing at once.
 */
#include "ui/tool/edit_frame_tab.h"

#include "app/command_boundary.h"

#include "app/frame_commands.h"
#include "app/operation_commands.h"
#include "app/picture_import.h"
#include "export/frame_export.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/dialogs/pixel_editor_dialog.h"
#include "ui/image_conversion.h"
#include "ui/tool/frame_preview.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/operations_menu.h"
#include "ui/widgets/named_color_box.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillaby::ui {

EditFrameTab::EditFrameTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Edit Frame");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "You can edit the properties of the selected frame, export, import or replace it. But if "
        "you wish to change the color depth or the frame size of the animated cursor, then go to "
        "the <A href=\"prop\">View cursor properties</A> page.<br>Press <B>OK</B> to save changes "
        "back to the cursor, <B>Next Frame</B> to save changes and edit the next frame, "
        "<B>Previous One</B> to save changes and edit the previous frame, or <B>Cancel</B> to "
        "exit without saving.");
    intro->setWordWrap(true);
    // Lets the link in the text be followed by mouse or keyboard; it opens the properties help
    // topic, not a web address.
    intro->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(intro, &QLabel::linkActivated, this, [this] { ShowHelpTopic(this, kPropertiesTopic); });
    layout->addWidget(intro);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_preview = new FramePreview("Frame Preview");
    auto* previewLabel = new QLabel("Frame Preview:");
    previewLabel->setBuddy(m_preview);
    left->addWidget(previewLabel);
    m_preview->SetFitToBox(true);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(m_preview);
    area->setAccessibleName("Frame Preview area");
    left->addWidget(area, 1);

    auto* timingLabel = new QLabel("Frame Timing:");
    m_timing = new QSpinBox;
    // The spin box and slider share the 0-300 range here; SetEditor widens both together for
    // longer steps.
    m_timing->setRange(0, 300);
    m_timing->setAccessibleName("Frame Timing");
    timingLabel->setBuddy(m_timing);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, 300);
    m_slider->setAccessibleName("Frame Timing slider");
    auto* timingRow = new QHBoxLayout;
    timingRow->addWidget(timingLabel);
    timingRow->addWidget(m_timing);
    timingRow->addWidget(m_slider, 1);
    left->addLayout(timingRow);
    left->addWidget(new QLabel("jiffies - 1 jiffy <=> 16,6ms (1/60th of a second)"));

    auto* colorLabel = new QLabel("Background Color (useful for transparency):");
    m_background = new NamedColorBox("Background Color");
    colorLabel->setBuddy(m_background);
    auto* find = new QToolButton;
    find->setText("...");
    find->setToolTip("Automatically find a transparent color");
    find->setAccessibleName("Automatically find a transparent color");
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_background, 1);
    colorRow->addWidget(find);
    left->addWidget(colorLabel);
    left->addLayout(colorRow);
    body->addLayout(left, 1);

    // Buttons go into this column through AddButton, so it must exist before the first AddButton
    // call; disabling it disables every operation at once.
    m_buttonColumn = new QWidget;
    auto* column = new QVBoxLayout(m_buttonColumn);
    column->setContentsMargins(0, 0, 0, 0);
    m_operation = new QToolButton;
    m_operation->setText("Operation");
    m_operation->setAccessibleName("Operation");
    m_operation->setPopupMode(QToolButton::InstantPopup);
    m_operation->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_operation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* menu = new QMenu(m_operation);
    AddOperationItems(*menu);
    m_operation->setMenu(menu);
    column->addWidget(m_operation);
    m_draw = AddButton("&Draw...", "Draw", "Draw on the frame pixel by pixel");
    QPushButton* edit = AddButton("&Edit image...", "Edit image");
    QPushButton* copy = AddButton("&Copy...", "Copy");
    m_paste = AddButton("&Paste", "Paste");
    QPushButton* refresh = AddButton("Re&fresh", "Refresh");
    QPushButton* import = AddButton("&Import...", "Import");
    QPushButton* exportButton = AddButton("E&xport...", "Export");
    // The stretch pushes Next Frame and Previous One to the bottom of the column.
    column->addStretch();
    m_next = AddButton("Next Frame", "Next Frame", "Saves this frame and displays the next one");
    m_previous =
        AddButton("Previous One", "Previous One", "Saves this frame and displays the previous one");
    body->addWidget(m_buttonColumn);
    layout->addLayout(body, 1);

    // The two controls mirror each other; the loop ends because setValue emits nothing when the
    // value is unchanged.
    connect(m_timing, &QSpinBox::valueChanged, m_slider, &QSlider::setValue);
    connect(m_slider, &QSlider::valueChanged, m_timing, &QSpinBox::setValue);
    // Only the spin box writes the editor's timing; slider moves reach it through the spin box.
    connect(m_timing, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_editor)
            m_editor->timing = value;
    });
    connect(m_background, &NamedColorBox::colorChanged, this, [this](TColor color) {
        if (!m_editor)
            return;
        m_editor->settings.background = color;
        Refresh();
    });
    connect(find, &QToolButton::clicked, this, [this] {
        RunOnFrame([this] { m_background->SetColor(m_editor->FindTransparentColor()); });
    });
    // The chosen action's data is read back as the FrameOperationKind to apply to the working
    // frame.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        RunOnFrame([this, action] {
            OperateOnWorkingFrame(*m_prompts, &m_editor->Options(), *m_editor,
                                  static_cast<FrameOperationKind>(action->data().toInt()));
        });
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        // With the built-in editor option set, Edit image opens the pixel editor just like Draw;
        // otherwise EditImage is given the system's temporary folder.
        if (m_editor && m_editor->Options().useBuiltInEditor)
            return Draw();
        RunOnFrame([this] { m_editor->EditImage(QDir::tempPath().toStdString()); });
    });
    connect(m_draw, &QPushButton::clicked, this, &EditFrameTab::Draw);
    // The filter turns a double-click on the preview into Draw; see eventFilter.
    m_preview->installEventFilter(this);
    connect(copy, &QPushButton::clicked, this,
            [this] { RunOnFrame([this] { m_editor->Copy(); }); });
    connect(m_paste, &QPushButton::clicked, this,
            [this] { RunOnFrame([this] { m_editor->Paste(); }); });
    connect(refresh, &QPushButton::clicked, this, &EditFrameTab::Refresh);
    connect(import, &QPushButton::clicked, this, &EditFrameTab::Import);
    connect(exportButton, &QPushButton::clicked, this, &EditFrameTab::Export);
    connect(m_next, &QPushButton::clicked, this, [this] { emit closeRequested(kToolNext); });
    connect(m_previous, &QPushButton::clicked, this,
            [this] { emit closeRequested(kToolPrevious); });
    // Starts with no editor: the button column is disabled and the step buttons are hidden.
    SetEditor(nullptr, nullptr, nullptr);
}

QPushButton* EditFrameTab::AddButton(const char* text, const char* name, const char* hint)
{
    auto* button = new QPushButton(text);
    button->setAccessibleName(name);
    // A null hint leaves the button without a tool tip.
    if (hint)
        button->setToolTip(hint);
    m_buttonColumn->layout()->addWidget(button);
    return button;
}

void EditFrameTab::SetEditor(FrameEditor* editor, Prompts* prompts, const EditFrameView* steps)
{
    m_editor = editor;
    m_prompts = prompts;
    // Operations need both the editor and the prompts they report through.
    m_buttonColumn->setEnabled(editor && prompts);
    // The step view is copied, so the caller's struct need not outlive the page.
    m_steps = steps ? std::optional<EditFrameView>(*steps) : std::nullopt;
    m_next->setVisible(steps != nullptr);
    m_previous->setVisible(steps != nullptr);
    if (steps) {
        m_next->setEnabled(steps->nextEnabled);
        m_previous->setEnabled(steps->previousEnabled);
    }
    if (!editor)
        return;
    // A step longer than the box's 300 jiffies keeps its length unless the user changes it.
    const int maximum = std::max(300, editor->timing);
    m_timing->setMaximum(maximum);
    m_slider->setMaximum(maximum);
    // Negative timings show as 0. For example, a step of 450 jiffies raises both maximums to 450,
    // so its value is not clamped to 300.
    m_timing->setValue(std::max(0, editor->timing));
    // Written back so the editor holds exactly what the box shows, also when setValue emitted
    // nothing because the value was unchanged.
    editor->timing = m_timing->value();
    m_background->SetColor(editor->settings.background);
    Refresh();
    if (editor->drawOnOpen) {
        // Cleared first so the pixel editor opens only once per step change.
        editor->drawOnOpen = false;
        // Once the page's own window is up, so the editor opens over it.
        QTimer::singleShot(0, this, &EditFrameTab::Draw);
    }
}

void EditFrameTab::Refresh()
{
    // With no editor or no frame the preview is cleared rather than keeping an earlier picture.
    if (!m_editor || !m_editor->HasFrame()) {
        m_preview->SetPicture(QImage());
        return;
    }
    m_preview->SetPicture(ToQImage(m_editor->Preview()));
}

void EditFrameTab::Draw()
{
    if (!m_editor || !m_editor->HasFrame() || !m_prompts)
        return;
    // Stays kToolCancel unless DrawWorkingFrame returns, so an interrupted drawing is not taken as
    // a step change.
    int result = kToolCancel;
    RunCommand(*m_prompts, [&] {
        result = DrawWorkingFrame(*m_editor, *m_prompts, m_steps ? &*m_steps : nullptr, this);
    });
    Refresh();
    // A step change made inside the pixel editor closes the page with the same code and asks the
    // next page to reopen the editor.
    if (result == kToolNext || result == kToolPrevious) {
        m_editor->drawOnOpen = true;
        emit closeRequested(result);
    }
}

bool EditFrameTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_preview && event->type() == QEvent::MouseButtonDblClick) {
        Draw();
        // Returning true consumes the event, so the preview never also handles the double-click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EditFrameTab::RunOnFrame(const std::function<void()>& action)
{
    if (!m_editor || !m_editor->HasFrame())
        return;
    RunCommand(*m_prompts, action);
    // Redrawn after every action, whatever it changed.
    Refresh();
}

void EditFrameTab::Import()
{
    RunOnFrame([this] {
        const std::optional<std::string> path = ChooseImportPicture(*m_prompts);
        // A cancelled file dialog leaves the frame untouched.
        if (!path)
            return;
        m_editor->ImportPicture(*path);
    });
}

void EditFrameTab::Export()
{
    RunOnFrame([this] {
        const std::optional<std::string> path = m_prompts->ChooseFileToSave(
            {quillaby::texts::kExportDialogTitle, quillaby::texts::kExportFilter, false});
        // The frame is written out with the editor's current settings.
        if (path)
            ExportFrameImage(m_editor->Frame(), m_editor->settings, *path);
    });
}

} // namespace quillaby::ui
