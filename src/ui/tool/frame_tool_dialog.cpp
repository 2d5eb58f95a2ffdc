/*
 * Builds the tools dialog: a title strip, a stack of six pages chosen by ToolTab index, and OK,
 * Cancel and Help buttons. kTabs is indexed by the same page number for each page's title and help
 * topic, so the order of pages in the constructor must match both ToolTab and kTabs. Run restores
 * the stored size, position, maximized state and magnifier zoom, then shows the dialog modally.
 * Every close passes through done, where the Import Picture page can refuse OK; otherwise the same
 * values are written back to the preferences.
 */
#include "ui/tool/frame_tool_dialog.h"

#include "app/preferences.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/tool/add_frames_tab.h"
#include "ui/tool/colors_tab.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/import_picture_tab.h"
#include "ui/tool/operation_tab.h"
#include "ui/tool/resize_tab.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// One page's title for the strip and its help topic; an entry's position in kTabs is the page's
// index.
struct TabInfo
{
    const char* title;
    int helpTopic;
};

// ShowTab, ShowHelp and F1 index this directly by the current page, so it holds one entry per page
// in ToolTab order.
const TabInfo kTabs[] = {{"Adding new frames", kFramesTopic},
                         {"Importing Image or Animation File", kImportTopic},
                         {"Editing selected cursor frame", kEditFrameTopic},
                         {"Changing Color Depth", kColorsTopic},
                         {"Changing Cursor Dimensions", kResizeTopic},
                         {"", kResizeTopic}};

} // namespace

FrameToolDialog::FrameToolDialog(Preferences* preferences, QWidget* parent)
    : QDialog(parent), m_preferences(preferences)
{
    setWindowTitle("Tools");
    setAccessibleName("Tools");
    setMinimumSize(540, 535);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    m_title = new QLabel;
    m_title->setFixedHeight(33);
    m_title->setStyleSheet(
        "QLabel { color: white; font-weight: bold; padding-left: 4px; background: "
        "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3f5872, stop:1 #9aaabb); }");
    layout->addWidget(m_title);

    m_pages = new QStackedWidget;
    m_addFrames = new AddFramesTab;
    m_import = new ImportPictureTab;
    m_editFrame = new EditFrameTab;
    m_colors = new ColorsTab;
    m_resize = new ResizeTab;
    m_operation = new OperationTab;
    int index = 0;
    // The order of this list sets each page's stack index, which must equal its ToolTab value. The
    // index walks kTabs in step with it, so each page gets its own help topic.
    for (QWidget* page : {static_cast<QWidget*>(m_addFrames), static_cast<QWidget*>(m_import),
                          static_cast<QWidget*>(m_editFrame), static_cast<QWidget*>(m_colors),
                          static_cast<QWidget*>(m_resize), static_cast<QWidget*>(m_operation)}) {
        SetHelpTopic(page, kTabs[index++].helpTopic);
        m_pages->addWidget(page);
    }
    auto* pageMargins = new QVBoxLayout;
    pageMargins->setContentsMargins(8, 4, 8, 0);
    pageMargins->addWidget(m_pages, 1);
    layout->addLayout(pageMargins, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
    ok->setAccessibleName("OK");
    cancel->setAccessibleName("Cancel");
    help->setAccessibleName("Help");
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &FrameToolDialog::ShowHelp);
    auto* buttonMargins = new QHBoxLayout;
    buttonMargins->setContentsMargins(8, 0, 8, 0);
    buttonMargins->addWidget(buttons);
    layout->addLayout(buttonMargins);

    // Next Frame and Previous One close through done with kToolNext or kToolPrevious, so the
    // placement is saved for them too.
    connect(m_editFrame, &EditFrameTab::closeRequested, this, [this](int result) { done(result); });
    ShowTab(kAddFramesTab);
    // Without a stored placement every page gets the room its controls ask for.
    resize(sizeHint().expandedTo(minimumSize()));
}

void FrameToolDialog::ShowTab(int tab)
{
    m_pages->setCurrentIndex(tab);
    m_title->setText(QString("  ") + kTabs[tab].title);
}

int FrameToolDialog::CurrentTab() const
{
    return m_pages->currentIndex();
}

QString FrameToolDialog::TitleText() const
{
    return m_title->text();
}

int FrameToolDialog::Run()
{
    RestorePlacement();
    return exec();
}

void FrameToolDialog::RestorePlacement()
{
    // Showing the current page again refreshes the title strip before every showing, even without
    // preferences.
    ShowTab(CurrentTab());
    if (!m_preferences)
        return;
    if (const auto placement = m_preferences->Placement(prefs::kToolWindow)) {
        // A stored size smaller than the dialog's minimum of 540 by 535 is raised to it; the
        // stored position is used as it is.
        resize(std::max(placement->width, minimumWidth()),
               std::max(placement->height, minimumHeight()));
        move(placement->x, placement->y);
    }
    // Whatever was stored, the zoom is held to the spin box's range, so 0 gives 1 and 15 gives 10.
    m_import->SetZoomLevel(std::clamp(m_preferences->Zoom(), 1, 10));
    // The flag is kept as the text "1" or "0", and a missing value reads as "0", which means not
    // maximized.
    const bool maximized =
        m_preferences->ValueOr(prefs::kToolWindow, prefs::kWindowMaximized, "0") == "1";
    // Only the maximized bit changes; every other window state bit is kept.
    setWindowState(maximized ? windowState() | Qt::WindowMaximized
                             : windowState() & ~Qt::WindowMaximized);
}

void FrameToolDialog::SavePlacement()
{
    if (!m_preferences)
        return;
    const bool maximized = isMaximized();
    // When maximized, the unmaximized geometry is stored, so the next showing has a normal size to
    // return to.
    const QRect normal = maximized ? normalGeometry() : geometry();
    m_preferences->SetPlacement(prefs::kToolWindow, {normal.x(), normal.y(), normal.width(),
                                                     normal.height(), maximized, 0});
    m_preferences->SetValue(prefs::kToolWindow, prefs::kWindowMaximized, maximized ? "1" : "0");
    m_preferences->SetValue(prefs::kToolWindow, prefs::kZoom,
                            std::to_string(m_import->ZoomLevel()));
    // The preferences are written out on every close, whatever the result.
    m_preferences->Save();
}

void FrameToolDialog::done(int result)
{
    // Only OK on the Import Picture page is checked. If Accept fails, the dialog stays open and
    // nothing is saved. Cancel, Next and Previous close at once.
    if (result == kToolOk && CurrentTab() == kImportPictureTab && !m_import->Accept())
        return;
    SavePlacement();
    QDialog::done(result);
}

void FrameToolDialog::ShowHelp()
{
    // The Help button always uses the page's topic, never the focused control's topic.
    ShowHelpTopic(this, kTabs[CurrentTab()].helpTopic);
}

void FrameToolDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        // The focused control's own topic when it has one, else the page's.
        const int topic = HelpTopicOf(focusWidget());
        // A positive topic means the control has its own topic; zero or below falls back to the
        // page's topic.
        ShowHelpTopic(this, topic > 0 ? topic : kTabs[CurrentTab()].helpTopic);
        return;
    }
    // Every other key goes to QDialog, which keeps Escape and Enter working as usual.
    QDialog::keyPressEvent(event);
}

} // namespace quillaby::ui
