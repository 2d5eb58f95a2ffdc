/*
 * Builds the main window's left column as a vertical splitter, with a tool box of two sections of
 * flat buttons above a foldable preview panel. Each button only emits commandRequested with its
 * SideBarCommand, and the window decides what to do. The Tools section starts disabled until
 * OpenTools or SetToolsEnabled turns it on. The preview panel starts hidden until ShowPreview.
 * Folding the preview hides it and stops its playing.
 */
#include "ui/main/side_bar.h"

#include "ui/widgets/preview_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {
// Index of "Tools" in the tool box. It is the second section the constructor adds, so it must
// follow the order of the addItem calls.
constexpr int kToolsSection = 1;
} // namespace

SideBar::SideBar(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(10);
    m_sections = new QToolBox;
    m_sections->setAccessibleName("Side bar");
    // "&&" shows one literal ampersand in the section title, since a single "&" would mark a
    // mnemonic.
    m_sections->addItem(BuildSection({{"How to use Quillaby", SideBarCommand::HowToUse},
                                      {"Show the Animated Tutorial", SideBarCommand::Tutorial},
                                      {"Visit Quillaby Homepage", SideBarCommand::HomePage},
                                      {"Global Options", SideBarCommand::GlobalOptions},
                                      {"Cursor Themes", SideBarCommand::Themes},
                                      {"Check For Updates", SideBarCommand::UpdateCheck},
                                      {"About Quillaby", SideBarCommand::About}}),
                        "Options && Help");
    m_sections->addItem(BuildSection({{"Cursor Properties", SideBarCommand::Properties},
                                      {"Edit Cursor Frames", SideBarCommand::Frames},
                                      {"Export to Another Format", SideBarCommand::Export},
                                      {"Save Animated Cursor...", SideBarCommand::Save},
                                      {"Load Another Animation", SideBarCommand::Load},
                                      {"Back to Welcome Page", SideBarCommand::Welcome},
                                      {"Test Cursor (F5)", SideBarCommand::TestCursor}}),
                        "Tools");
    // Tools stays unusable until a document opens, while "Options & Help" stays the current
    // section.
    m_sections->setItemEnabled(kToolsSection, false);
    m_sections->setCurrentIndex(0);
    // The tool box wraps each section in a scroll area of its own, which a screen reader reaches;
    // the items fit the column's width, so there is no sideways scrolling.
    for (QScrollArea* area : m_sections->findChildren<QScrollArea*>()) {
        // indexOf(area->widget()) maps each scroll area back to its section, so the area takes
        // that section's title, stripped of its ampersands.
        area->setAccessibleName(
            m_sections->itemText(m_sections->indexOf(area->widget())).remove('&'));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    addWidget(m_sections);
    addWidget(BuildPreviewPanel());
    // The starting heights are 300 for the sections and 160 for the preview panel; the splitter
    // can change them later.
    setSizes({300, 160});
    setMinimumWidth(201);
}

QWidget*
SideBar::BuildSection(const std::initializer_list<std::pair<const char*, SideBarCommand>>& items)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    // The init-capture copies the command out of the structured binding, which a C++17 lambda
    // could not capture directly. Each button thus keeps its own command.
    for (const auto& [text, command] : items) {
        auto* button = new QPushButton(text);
        button->setFlat(true);
        button->setStyleSheet("QPushButton { text-align: left; padding: 4px 8px; }");
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, command = command] { emit commandRequested(command); });
    }
    // The stretch keeps the buttons packed at the top of the section.
    layout->addStretch();
    return section;
}

QWidget* SideBar::BuildPreviewPanel()
{
    m_previewPanel = new QWidget;
    auto* panelLayout = new QVBoxLayout(m_previewPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel("Cursor Preview"), 1);
    auto* roll = new QToolButton;
    roll->setArrowType(Qt::DownArrow);
    roll->setCheckable(true);
    roll->setAccessibleName("Fold the preview");
    header->addWidget(roll);
    panelLayout->addLayout(header);
    m_preview = new PreviewWidget;
    panelLayout->addWidget(m_preview, 1);
    // Checked means folded. The arrow points up while folded and down while open.
    connect(roll, &QToolButton::toggled, this, [this, roll](bool folded) {
        roll->setArrowType(folded ? Qt::UpArrow : Qt::DownArrow);
        m_preview->setVisible(!folded);
        // Playing only while unfolded; unfolding starts again at step 0.
        m_preview->SetPlaying(!folded);
    });
    // PreviewShown reads isHidden, so it reports this flag even before the window itself is
    // visible.
    m_previewPanel->hide();
    return m_previewPanel;
}

// Enables Tools and switches the tool box to it in one step.
void SideBar::OpenTools()
{
    m_sections->setItemEnabled(kToolsSection, true);
    m_sections->setCurrentIndex(kToolsSection);
}

void SideBar::SetToolsEnabled(bool enabled)
{
    m_sections->setItemEnabled(kToolsSection, enabled);
}

bool SideBar::ToolsEnabled() const
{
    return m_sections->isItemEnabled(kToolsSection);
}

void SideBar::ShowPreview()
{
    m_previewPanel->show();
}

bool SideBar::PreviewShown() const
{
    return !m_previewPanel->isHidden();
}

} // namespace quillaby::ui
