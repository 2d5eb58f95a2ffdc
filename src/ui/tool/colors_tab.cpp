/*
 * Builds the Colors page that picks the pixel format every frame is converted to, previewing the
 * conversion on the first frame. SetFrame takes a private copy of that frame with the document's
 * transparent key, marks its format as the current one and selects 24-bit. Every later change of
 * format or option runs Changed. Changed converts the copy with the same Options() the OK path
 * reads and shows the result next to the unchanged picture.
 */
#include "ui/tool/colors_tab.h"

#include "imaging/frame_access.h"
#include "ui/image_conversion.h"
#include "ui/tool/frame_preview.h"
#include "ui/tool/operation_tab.h"
#include "ui/widgets/value_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// Parallel to kCaptions and to the radio buttons: FormatIndex maps a format to the shared index,
// so one i names a format, its caption and its button.
const PixelFormat kFormats[] = {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit};
// A doubled ampersand shows one literal '&' in a button caption instead of marking a shortcut;
// accessible names replace it with a single '&', e.g. "Black&White (1-bit)".
const char* const kCaptions[] = {"Black&&White (1-bit)", "16 colors (4-bit)", "256 colors (8-bit)",
                                 "High colors (24-bit)",
                                 "True colors (32-bit) including alpha channel"};

// Any format not listed, pf24bit included, falls to index 3, so an unlisted format shows as "High
// colors (24-bit)".
int FormatIndex(PixelFormat format)
{
    switch (format) {
    case pf1bit:
        return 0;
    case pf4bit:
        return 1;
    case pf8bit:
        return 2;
    case pf32bit:
        return 4;
    default:
        return 3;
    }
}

// Both previews are drawn through a 32-bit bitmap, whatever the frame's own depth.
QImage Rendered(const TKExIconCursor& frame)
{
    Bitmap32 argb;
    frame.ToBitmap32(argb);
    return ToQImage(argb);
}

} // namespace

ColorsTab::ColorsTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Colors");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "You can change the color depth of the current animated cursor: the number of colors may "
        "be reduced or increased. In case of a reduction, some color transformations may apply. "
        "All frames of the animated cursor will be automatically converted when you press "
        "<B>OK</B>.");
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(new QLabel("Current Color Format:"));
    m_current = new QLabel;
    currentRow->addWidget(m_current, 1);
    layout->addLayout(currentRow);

    auto* choices = new QVBoxLayout;
    auto* change = new QGroupBox("Change to:");
    auto* changeLayout = new QVBoxLayout(change);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_formats[i] = new QRadioButton(kCaptions[i]);
        m_formats[i]->setAccessibleName(QString(kCaptions[i]).replace("&&", "&"));
        // The button's id is its index, which idToggled hands to the lambda below.
        group->addButton(m_formats[i], i);
        changeLayout->addWidget(m_formats[i]);
    }
    choices->addWidget(change, 1);
    auto* options = new QGroupBox("Options:");
    auto* optionsLayout = new QVBoxLayout(options);
    m_shadow = new QCheckBox("Add a semi-transparent XP shadow (only if converting to 32-bit)");
    m_shadow->setChecked(true);
    m_keep = new QCheckBox("Try to keep background transparency (color reduction only)");
    for (QCheckBox* box : {m_shadow, m_keep}) {
        optionsLayout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &ColorsTab::Changed);
    }
    optionsLayout->addStretch();
    choices->addWidget(options, 1);
    layout->addLayout(choices);

    m_before = new FramePreview("First frame before change");
    m_after = new FramePreview("First frame after change");
    m_before->SetScale(2);
    m_after->SetScale(2);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(CaptionedPicture("First frame before change:", m_before));
    pictures->addWidget(CaptionedPicture("First frame after change:", m_after));
    layout->addLayout(pictures, 1);

    // idToggled fires for the button turned off as well as the one turned on; reacting only to
    // "on" runs Changed once per switch.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            Changed();
    });
    // Starts disabled; Changed enables it whenever 32-bit is checked.
    m_shadow->setEnabled(false);
}

QRadioButton* ColorsTab::formatChoice(PixelFormat format) const
{
    return m_formats[FormatIndex(format)];
}

void ColorsTab::SetFrame(const TKExIconCursor& first, TColor key)
{
    // The copy, not the document's frame, gets the key and is converted for the preview, so
    // previewing leaves the document as it is.
    m_frame = CopyFrame(first);
    m_key = key;
    const int current = FormatIndex(first.GetPixelFormat());
    for (int i = 0; i < 5; ++i)
        m_formats[i]->setEnabled(i != current);
    ShowValue(m_current, "Current Color Format:", QString(kCaptions[current]).replace("&&", "&"));
    m_frame->TransparentColor = key;
    m_before->SetPicture(Rendered(*m_frame));
    // Selected even when it is the current, disabled format: OK then converts 24 to 24 bits.
    m_formats[3]->setChecked(true);
    // Called directly because checking an already checked button emits no toggle, and the after
    // picture must follow the new frame.
    Changed();
}

ColorDepthOptions ColorsTab::Options() const
{
    ColorDepthOptions options;
    // The group is exclusive, so at most one button matches.
    for (int i = 0; i < 5; ++i)
        if (m_formats[i]->isChecked())
            options.format = kFormats[i];
    options.shadow = m_shadow->isChecked();
    options.keepTransparency = m_keep->isChecked();
    return options;
}

void ColorsTab::Changed()
{
    m_shadow->setEnabled(m_formats[4]->isChecked());
    // Before the first SetFrame there is nothing to convert, so only the shadow option's state is
    // updated.
    if (!m_frame)
        return;
    // Converted as OK converts it: with the document's key, so the picture is the result.
    try {
        m_after->SetPicture(Rendered(*ConvertFrameColorFormat(*m_frame, Options())));
    }
    catch (const std::exception&) {
        m_after->SetPicture(QImage());
    }
}

} // namespace quillaby::ui
