/*
 * Builds the Program Options page and keeps it in step with a shared ProgramOptions: Show copies
 * the options into the controls, and Take copies the controls back after each change the user
 * makes. Show runs at construction and on every showEvent, and it raises m_showing so that the
 * toggled signals its setChecked calls raise are not written back through Take while the controls
 * are half set. The path field and its browse button are enabled only while the path choice is
 * checked.
 */
#include "ui/pages/options_page.h"

#include "ui/dialogs/help_viewer.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillaby::ui {

OptionsPage::OptionsPage(ProgramOptions& options, QWidget* parent)
    : QWidget(parent), m_options(options)
{
    setAccessibleName("Program Options");
    SetHelpTopic(this, kOptionsTopic);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "<U>Image editor:</U><br>Quillaby executes an image editor when you click the \"<A "
        "href=\"editimg\">Edit Image</A>\" button in the cursor frame editor.<br>Below you can "
        "specify which <B>image editor program</B> should be used to edit frames.");
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::RichText);
    intro->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(intro);
    // The intro has one link; following it opens the frame editor's help topic.
    connect(intro, &QLabel::linkActivated, this, [this] { ShowHelpTopic(this, kEditFrameTopic); });

    m_builtIn = new QRadioButton("Use the built-in editor");
    m_default = new QRadioButton("Use the default image editor");
    m_path = new QRadioButton("Use the image editor whose path is:");
    // Each radio button is read out by its visible text.
    for (QRadioButton* button : {m_builtIn, m_default, m_path}) {
        button->setAccessibleName(button->text());
        layout->addWidget(button);
    }
    m_editor = new QLineEdit;
    m_editor->setAccessibleName("Image editor command line");
    m_browse = new QPushButton("...");
    m_browse->setAccessibleName("Browse for the image editor");
    m_browse->setToolTip("Select Image Editor Program File");
    auto* pathRow = new QHBoxLayout;
    pathRow->addSpacing(20);
    pathRow->addWidget(m_editor, 1);
    pathRow->addWidget(m_browse);
    layout->addLayout(pathRow);

    m_png = new QCheckBox("Export temporary frame image file in PNG format instead of bitmap");
    m_ask = new QCheckBox("Ask for the resizing method when importing an image");
    for (QCheckBox* box : {m_png, m_ask}) {
        box->setAccessibleName(box->text());
        layout->addWidget(box);
    }
    auto* back = new QLabel("<a href=\"back\">Return to the previous page</a>");
    back->setAccessibleName("Return to the previous page");
    back->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(back);
    layout->addStretch();

    // Only the button turning on calls Take, so switching choices writes the options once instead
    // of once per button.
    for (QRadioButton* button : {m_builtIn, m_default, m_path})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Take();
        });
    connect(m_editor, &QLineEdit::textEdited, this, [this] { Take(); });
    connect(m_png, &QCheckBox::toggled, this, [this] { Take(); });
    connect(m_ask, &QCheckBox::toggled, this, [this] { Take(); });
    connect(back, &QLabel::linkActivated, this, [this] { emit returnRequested(); });
    // The dialog starts at the current text only if that names an existing file; a cancelled
    // dialog returns an empty path and changes nothing.
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString current = m_editor->text();
        const QString path = QFileDialog::getOpenFileName(
            this, "Select Image Editor Program File",
            QFileInfo::exists(current) ? current : QString(), "All Files (*)");
        if (!path.isEmpty()) {
            m_editor->setText(path);
            Take();
        }
    });
    Show();
}

void OptionsPage::showEvent(QShowEvent* event)
{
    Show();
    QWidget::showEvent(event);
}

void OptionsPage::Show()
{
    m_showing = true;
    m_builtIn->setChecked(m_options.useBuiltInEditor);
    // The built-in choice overrides the other flag; the path choice is shown when neither flag is
    // set.
    m_default->setChecked(!m_options.useBuiltInEditor && m_options.useDefaultEditor);
    m_path->setChecked(!m_options.useBuiltInEditor && !m_options.useDefaultEditor);
    m_editor->setText(QString::fromStdString(m_options.editorCommand));
    m_png->setChecked(m_options.editAsPng);
    m_ask->setChecked(m_options.askResizeMethod);
    m_editor->setEnabled(m_path->isChecked());
    m_browse->setEnabled(m_path->isChecked());
    m_showing = false;
}

void OptionsPage::Take()
{
    if (m_showing)
        return;
    m_options.useBuiltInEditor = m_builtIn->isChecked();
    // useDefaultEditor is kept while the built-in editor is chosen, so leaving the built-in editor
    // brings back the earlier default-or-path choice.
    if (!m_options.useBuiltInEditor)
        m_options.useDefaultEditor = m_default->isChecked();
    // The command text is stored whatever the choice, so it survives switching away from the path
    // choice.
    m_options.editorCommand = m_editor->text().toStdString();
    m_options.editAsPng = m_png->isChecked();
    m_options.askResizeMethod = m_ask->isChecked();
    // The path box and its button serve the second choice only.
    m_editor->setEnabled(m_path->isChecked());
    m_browse->setEnabled(m_path->isChecked());
}

} // namespace quillaby::ui
