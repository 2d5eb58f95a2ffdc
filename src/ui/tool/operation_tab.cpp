/*
 * Builds the Operation tab, which shows an intro text above two captioned previews of a frame: one
 * before the change and one after it, both drawn at scale 2. CaptionedPicture places each preview
 * in a scroll area under its label. After construction, SetPictures is the only place either
 * preview gets a picture.
 */
#include "ui/tool/operation_tab.h"

#include "ui/tool/frame_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillaby::ui {

QWidget* CaptionedPicture(const char* caption, FramePreview* picture)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    // The margins are zero so the caption and its scroll area line up with the tab's other
    // widgets.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption);
    label->setBuddy(picture);
    layout->addWidget(label);
    auto* area = new QScrollArea;
    area->setWidget(picture);
    area->setAlignment(Qt::AlignCenter);
    // The scroll area is named by the caption without its colon, so "Frame before change:" becomes
    // "Frame before change".
    area->setAccessibleName(QString(caption).remove(':'));
    // Stretch 1 gives any extra height to the scroll area rather than to the caption.
    layout->addWidget(area, 1);
    return box;
}

OperationTab::OperationTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Operation");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("You can choose one or several operations to apply to the selected "
                             "frame(s). Press <B>OK</B> to save the result or Cancel to abort.");
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_before = new FramePreview("Frame before change");
    m_after = new FramePreview("Frame after change");
    m_before->SetScale(2);
    m_after->SetScale(2);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(CaptionedPicture("Frame before change:", m_before));
    pictures->addWidget(CaptionedPicture("Frame after change:", m_after));
    layout->addLayout(pictures, 1);
}

void OperationTab::SetPictures(const QImage& before, const QImage& after)
{
    m_before->SetPicture(before);
    m_after->SetPicture(after);
}

} // namespace quillaby::ui
