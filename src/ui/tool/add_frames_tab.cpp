/*
 * Builds the Add Frames page: three exclusive choices (blank frames, copies of a listed step, or
 * the clipboard's picture), each with its own inputs. A choice's inputs are enabled only while it
 * is checked. Fill is called before each showing to list the steps and look at the clipboard
 * again. Choice reads the widgets back into an AddFramesChoice once the dialog is accepted.
 * UpdateStates keeps the enabled states in line with the checked choice, both after user clicks
 * and after Fill changes the choice itself.
 */
#include "ui/tool/add_frames_tab.h"

#include "ui/tool/frame_preview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

namespace quillaby::ui {

namespace {

// Count boxes start at 1 and accept 1 to 100, so a choice never asks for zero frames.
QSpinBox* Count(const char* name)
{
    auto* box = new QSpinBox;
    box->setRange(1, 100);
    box->setValue(1);
    box->setAccessibleName(name);
    return box;
}

// Returns a null QImage when the clipboard holds no data or no image; Fill treats null as no
// picture.
QImage ClipboardImage()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return {};
    return qvariant_cast<QImage>(data->imageData());
}

} // namespace

AddFramesTab::AddFramesTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Add Frames");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Select what kind of frames you would like to add and press <B>OK</B> to continue.");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_blank = new QRadioButton("Add ");
    m_blank->setAccessibleName("Add blank frames");
    m_blankCount = Count("Number of blank frames");
    m_blankText = new QLabel("blank frame(s)");
    m_copy = new QRadioButton("Use the following frame and copy it ");
    m_copyCount = Count("Number of copies");
    m_copyText = new QLabel("time(s)");
    m_frames = new QListWidget;
    m_frames->setAccessibleName("Frame to copy");
    m_clipboard = new QRadioButton("Add from the clipboard");
    m_clipboard->setAccessibleName("Add from the clipboard");
    m_alpha = new QCheckBox("Include alpha channel when pasting (32-bit cursor format only)");
    m_alpha->setChecked(true);
    m_preview = new FramePreview("Clipboard picture");
    m_previewArea = new QScrollArea;
    m_previewArea->setWidget(m_preview);
    m_previewArea->setAccessibleName("Clipboard picture area");
    m_previewArea->setMinimumHeight(80);

    // The group makes the three radio buttons exclusive and reports user clicks to UpdateStates.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* choice : {m_blank, m_copy, m_clipboard})
        group->addButton(choice);
    m_blank->setChecked(true);

    // The blank and copy rows share one shape: radio button, count, trailing text, then a stretch
    // that keeps them left-aligned.
    for (const auto& row :
         {std::tuple<QRadioButton*, QSpinBox*, QLabel*>{m_blank, m_blankCount, m_blankText},
          std::tuple<QRadioButton*, QSpinBox*, QLabel*>{m_copy, m_copyCount, m_copyText}}) {
        auto* line = new QHBoxLayout;
        line->addWidget(std::get<0>(row));
        line->addWidget(std::get<1>(row));
        line->addWidget(std::get<2>(row));
        line->addStretch();
        layout->addLayout(line);
    }
    layout->addWidget(m_frames, 1);
    layout->addWidget(m_clipboard);
    layout->addWidget(m_alpha);
    layout->addWidget(m_previewArea, 1);
    layout->addStretch();

    connect(group, &QButtonGroup::buttonClicked, this, &AddFramesTab::UpdateStates);
    // Called once here because no click has happened yet to set the initial enabled states.
    UpdateStates();
}

void AddFramesTab::Fill(int stepCount)
{
    // The list is rebuilt on each call, so steps from an earlier showing never linger; with zero
    // steps it stays empty and nothing is selected.
    m_frames->clear();
    for (int i = 0; i < stepCount; ++i)
        m_frames->addItem(QString("Frame %1").arg(i + 1));
    if (stepCount > 0)
        m_frames->setCurrentRow(0);

    const QImage picture = ClipboardImage();
    const bool hasPicture = !picture.isNull();
    m_clipboard->setEnabled(hasPicture);
    m_alpha->setVisible(hasPicture);
    m_previewArea->setVisible(hasPicture);
    if (hasPicture)
        m_preview->SetPicture(picture.convertToFormat(QImage::Format_ARGB32));
    else if (m_clipboard->isChecked())
        m_blank->setChecked(true); // the choice goes with the picture
    // buttonClicked fires only on user clicks, not on setChecked, so the states are refreshed here
    // after a possible fallback to blank.
    UpdateStates();
}

void AddFramesTab::UpdateStates()
{
    const bool blank = m_blank->isChecked();
    const bool copy = m_copy->isChecked();
    m_blankCount->setEnabled(blank);
    m_blankText->setEnabled(blank);
    m_copyCount->setEnabled(copy);
    m_copyText->setEnabled(copy);
    m_frames->setEnabled(copy);
    // The alpha option only matters for a clipboard paste, and it is hidden anyway when the
    // clipboard has no picture.
    m_alpha->setEnabled(m_clipboard->isChecked());
}

AddFramesChoice AddFramesTab::Choice() const
{
    AddFramesChoice choice;
    choice.kind = m_copy->isChecked()        ? AddFramesChoice::Kind::Copy
                  : m_clipboard->isChecked() ? AddFramesChoice::Kind::Clipboard
                                             : AddFramesChoice::Kind::Blank;
    // Both counts are always returned; only the one matching kind is meaningful.
    choice.blankCount = m_blankCount->value();
    choice.copyCount = m_copyCount->value();
    // currentRow is -1 when nothing is selected, for instance with zero steps, and that is clamped
    // to step 0.
    choice.copyStep = std::max(0, m_frames->currentRow());
    choice.pasteAlpha = m_alpha->isChecked();
    return choice;
}

} // namespace quillaby::ui
