/*
 * Builds the start page: an introduction, a picture, and three large buttons whose clicks leave
 * the page as signals for the window to act on. The open button also has a drop-down "Recently
 * Opened" submenu that SetRecentFiles rebuilds from a list of paths, and each entry emits
 * recentRequested with its path. The page opens nothing itself.
 */
#include "ui/pages/welcome_page.h"

#include "ui/dialogs/help_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// The visible text lives in the label, so the heading and explanation are also given as the
// button's accessible name and description. The label lets mouse events pass through to the
// button, so a click anywhere on it presses the button.
QToolButton* StartButton(const char* heading, const char* explanation)
{
    auto* button = new QToolButton;
    button->setAccessibleName(heading);
    button->setAccessibleDescription(explanation);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A button shows plain text only: a label inside gives the heading its bold underline.
    auto* label = new QLabel(QString("<b><u>%1</u></b><br>%2").arg(heading, explanation));
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inner = new QVBoxLayout(button);
    inner->setContentsMargins(10, 6, 24, 6);
    inner->addWidget(label);
    button->setMinimumHeight(72);
    return button;
}

} // namespace

WelcomePage::WelcomePage(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Welcome");
    SetHelpTopic(this, kStartingTopic);
    auto* columns = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout, 1);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(":/pictures/welcome.png"));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setAccessibleName("Welcome picture");
    columns->addWidget(picture, 0, Qt::AlignTop);
    auto* intro = new QLabel(
        "Quillaby lets you create, edit and convert animated cursors: turn existing animations "
        "or images into cursors, create animated cursors or animated GIF from scratch; produce "
        "video (avi), animated GIF, bitmap strips or Adobe Flash SWF movie files for the "
        "Web...<br><br>Please select what you would like to do now by clicking the appropriate "
        "button:");
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::RichText);
    layout->addWidget(intro);

    m_open = StartButton("Open an existing animation file",
                         "Select an existing animation file (animated cursor ANI, video AVI, "
                         "animated GIF, Quillaby disassembly QBD) or a bitmap strip (BMP). You can "
                         "then edit its frames or convert it into another format.");
    // With MenuButtonPopup, the main part of the button emits clicked and only its arrow opens the
    // menu.
    m_open->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_open);
    m_recent = menu->addMenu("Recently Opened");
    m_open->setMenu(menu);
    m_new = StartButton("Create a new animated cursor",
                        "Start a blank animated cursor and add new frames manually. You can "
                        "import image files, cursors, etc... and visually design your animated "
                        "cursor.");
    m_browse = StartButton("Browse for animated cursors",
                           "Browse for animated cursors available on your computer and preview "
                           "them; you can then open your selection in Quillaby.");
    m_browse->setEnabled(false); // the cursor browser comes with its own window
    for (QToolButton* button : {m_open, m_new, m_browse})
        layout->addWidget(button);
    SetHelpTopic(m_open, kOpeningTopic);
    SetHelpTopic(m_new, kStartingTopic);
    SetHelpTopic(m_browse, kStartingTopic);
    layout->addStretch();
    // This starts with an empty, disabled submenu. It must come after m_recent is created.
    SetRecentFiles({});

    connect(m_open, &QToolButton::clicked, this, &WelcomePage::openRequested);
    connect(m_new, &QToolButton::clicked, this, &WelcomePage::newRequested);
    connect(m_browse, &QToolButton::clicked, this, &WelcomePage::browseRequested);
}

// clear deletes the old entries that the menu owns before the new ones are added. Entries are
// numbered from 1, so the second file reads "2 " followed by its path. Each connection captures
// its own path. An empty list leaves the submenu disabled.
void WelcomePage::SetRecentFiles(const std::vector<std::string>& files)
{
    m_recent->clear();
    int number = 1;
    for (const std::string& file : files) {
        const QString path = QString::fromStdString(file);
        QAction* action = m_recent->addAction(QString("%1 %2").arg(number++).arg(path));
        connect(action, &QAction::triggered, this, [this, path] { emit recentRequested(path); });
    }
    m_recent->setEnabled(!files.empty());
}

} // namespace quillaby::ui
