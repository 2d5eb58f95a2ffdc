/*
 * Builds a fixed-size About dialog from top to bottom: a banner picture across the full width, a
 * sunken rule, a column of selectable text lines and a right-aligned close button. The version
 * line starts empty and, like the dialog's position, is set again in showEvent each time the
 * dialog is shown.
 */
#include "ui/dialogs/about_box.h"

#include "app/web_links.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// The label has no parent here; it goes to the dialog once the layout holding it is added to the
// dialog's layout.
QLabel* TextLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

AboutBox::AboutBox(const QString& homePage, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Quillaby 2");
    setAccessibleName("About Quillaby 2");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The banner below is given the same 372 width and the outer layout has no side margins, so
    // the picture reaches both edges.
    setFixedSize(372, 351);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);
    auto* banner = new QLabel;
    banner->setPixmap(QPixmap(":/pictures/about.png"));
    banner->setFixedSize(372, 73);
    banner->setAlignment(Qt::AlignCenter);
    banner->setAccessibleName("Quillaby 2 banner");
    layout->addWidget(banner);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 4, 16, 0);
    texts->setSpacing(10);
    auto* name = TextLine("<b>Quillaby 2</b> - Animated Cursor Software");
    texts->addWidget(name);
    m_version = TextLine(QString());
    texts->addWidget(m_version);
    texts->addWidget(TextLine("Made by the Quillaby team, who write it in the open for everyone "
                              "who draws, edits or converts animated cursors."));
    texts->addWidget(TextLine(QString("Contact and news: %1").arg(homePage)));
    texts->addWidget(TextLine("Quillaby 2 comes with no warranty of any kind: keep copies of the "
                              "cursors you care about. The cursors you make with it are yours."));
    // Extra height goes below the texts, keeping them just under the banner.
    texts->addStretch();
    layout->addLayout(texts, 1);

    auto* close = new QPushButton("&Close");
    close->setAccessibleName("Close");
    close->setDefault(true);
    close->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addSpacing(12);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    close->setFocus();
}

void AboutBox::showEvent(QShowEvent* event)
{
    m_version->setText(QString("Version Reference: %1").arg(kVersionText));
    // primaryScreen can be null; the dialog then stays where Qt put it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // availableGeometry leaves out panels and task bars, so the dialog is centred on the
        // usable area.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace quillaby::ui
