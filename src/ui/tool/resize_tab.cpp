/*
 * Builds the Resize tab. It has radio buttons for the new size (three fixed sizes or custom height
 * and width), radio buttons for how each picture fits that size, and a preview of the first frame
 * resized with the current choices. SetFrame supplies the frame and preselects the choices. Every
 * change of size, option, edit or square box ends in Refresh, which rebuilds the preview from
 * Options(). Button ids equal array indices, and the code casts those indices to and from
 * FrameSizeChoice and ResizeOption values.
 */
#include "ui/tool/resize_tab.h"

#include "imaging/frame_access.h"
#include "ui/image_conversion.h"
#include "ui/tool/frame_preview.h"
#include "ui/tool/operation_tab.h"
#include "ui/widgets/value_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

const char* const kSizeCaptions[] = {"16x16", "32x32", "48x48", "Custom:"};
const char* const kOptionCaptions[] = {"Resize images to fit the new size",
                                       "Center images in the frame", "Crop images"};

QSpinBox* SizeEdit(const char* name)
{
    auto* box = new QSpinBox;
    // Sizes run from 1 to 255 pixels and start at 32.
    box->setRange(1, 255);
    box->setValue(32);
    box->setAccessibleName(name);
    return box;
}

} // namespace

ResizeTab::ResizeTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Resize");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel("You can select another size for the animated cursor. All frames of "
                             "the animated cursor will be automatically resized when you press "
                             "<B>OK</B>.");
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(new QLabel("Current Size:"));
    m_current = new QLabel;
    currentRow->addWidget(m_current, 1);
    layout->addLayout(currentRow);

    auto* newSize = new QGroupBox("New Size:");
    auto* grid = new QGridLayout(newSize);
    auto* sizes = new QButtonGroup(this);
    // The four size buttons fill grid column 0. The custom edits sit in rows 3 to 5, beside
    // "Custom:", which is in row 3.
    for (int i = 0; i < 4; ++i) {
        m_sizes[i] = new QRadioButton(kSizeCaptions[i]);
        m_sizes[i]->setAccessibleName(QString(kSizeCaptions[i]).remove(':'));
        sizes->addButton(m_sizes[i], i);
        grid->addWidget(m_sizes[i], i, 0);
    }
    m_height = SizeEdit("Height");
    m_width = SizeEdit("Width");
    m_heightLabel = new QLabel("Height:");
    m_widthLabel = new QLabel("Width:");
    m_heightLabel->setBuddy(m_height);
    m_widthLabel->setBuddy(m_width);
    m_square = new QCheckBox("Square format");
    m_square->setChecked(true);
    m_square->setAccessibleName("Square format");
    grid->addWidget(m_heightLabel, 3, 1);
    grid->addWidget(m_height, 3, 2);
    grid->addWidget(m_widthLabel, 4, 1);
    grid->addWidget(m_width, 4, 2);
    grid->addWidget(m_square, 5, 1, 1, 2);
    grid->setColumnStretch(3, 1);

    auto* optionsBox = new QGroupBox("Resize Options:");
    auto* optionsLayout = new QVBoxLayout(optionsBox);
    auto* options = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(kOptionCaptions[i]);
        m_options[i]->setAccessibleName(kOptionCaptions[i]);
        options->addButton(m_options[i], i);
        optionsLayout->addWidget(m_options[i]);
    }
    optionsLayout->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(newSize, 1);
    row->addWidget(optionsBox, 1);
    layout->addLayout(row);

    m_preview = new FramePreview("First Frame Preview");
    m_preview->SetScale(2);
    // Clicking the preview rebuilds it from the current choices.
    connect(m_preview, &FramePreview::clicked, this, [this] { Refresh(); });
    layout->addWidget(CaptionedPicture("First Frame Preview:", m_preview), 1);

    // Only the button being switched on reacts, so one change of choice gives one refresh.
    connect(sizes, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            SizeChosen();
    });
    connect(options, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            Refresh();
    });
    connect(m_height, &QSpinBox::valueChanged, this, [this] { EditChanged(m_height); });
    connect(m_width, &QSpinBox::valueChanged, this, [this] { EditChanged(m_width); });
    // Ticking or clearing the box makes the width follow the height.
    connect(m_square, &QCheckBox::toggled, this, [this] { EditChanged(m_height); });
    // These are set after the connections, so SizeChosen disables the custom controls. Refresh
    // does nothing until SetFrame supplies a frame.
    m_sizes[1]->setChecked(true);
    m_options[static_cast<int>(ResizeOption::Center)]->setChecked(true);
}

QRadioButton* ResizeTab::sizeChoice(FrameSizeChoice size) const
{
    // Any value above 3 lands on the Custom button.
    return m_sizes[std::min(static_cast<int>(size), 3)];
}

QRadioButton* ResizeTab::optionChoice(ResizeOption option) const
{
    return m_options[static_cast<int>(option)];
}

void ResizeTab::SetFrame(const TKExIconCursor& first, TColor key, const QString& currentSize,
                         ResizeOption option)
{
    m_frame = CopyFrame(first);
    m_frame->TransparentColor = key;
    ShowValue(m_current, "Current Size:", currentSize);
    optionChoice(option)->setChecked(true);
    // A frame 32 high and 32 wide starts with the box ticked; one 32 high and 48 wide leaves it
    // clear.
    m_square->setChecked(first.GetHeight() == first.Image().Width);
    m_sizes[1]->setChecked(true);
    // If 32x32 was already selected, setChecked emits no toggle. SizeChosen is therefore called
    // directly, to set the controls and refresh with the new frame.
    SizeChosen();
}

FrameSizeOptions ResizeTab::Options() const
{
    FrameSizeOptions options;
    // The size stays None when no size button is checked.
    options.size = FrameSizeChoice::None;
    for (int i = 0; i < 4; ++i)
        if (m_sizes[i]->isChecked())
            options.size = static_cast<FrameSizeChoice>(i);
    options.customHeight = m_height->value();
    options.customWidth = m_width->value();
    // The edits already follow each other while the box is ticked.
    options.squareFormat = false;
    for (int i = 0; i < 3; ++i)
        if (m_options[i]->isChecked())
            options.option = static_cast<ResizeOption>(i);
    return options;
}

void ResizeTab::SizeChosen()
{
    // The height and width edits, their labels and the square box are usable only when Custom is
    // chosen.
    const bool custom = m_sizes[3]->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(m_height), static_cast<QWidget*>(m_width),
                             static_cast<QWidget*>(m_heightLabel),
                             static_cast<QWidget*>(m_widthLabel), static_cast<QWidget*>(m_square)})
        control->setEnabled(custom);
    Refresh();
}

void ResizeTab::EditChanged(QSpinBox* changed)
{
    // This flag is set while this method changes the other edit, whose valueChanged would
    // otherwise re-enter here.
    if (m_coupling)
        return;
    QSpinBox* other = changed == m_height ? m_width : m_height;
    // For example, with the box ticked and the width at 32, changing the height to 40 sets the
    // width to 40, and the preview refreshes once.
    if (m_square->isChecked() && other->value() != changed->value()) {
        m_coupling = true;
        other->setValue(changed->value());
        m_coupling = false;
    }
    Refresh();
}

void ResizeTab::Refresh()
{
    // Before SetFrame there is no frame, so there is nothing to preview.
    if (!m_frame)
        return;
    try {
        m_preview->SetPicture([this] {
            Bitmap32 argb;
            ResizeFrame(*m_frame, Options())->ToBitmap32(argb);
            return ToQImage(argb);
        }());
    }
    catch (const std::exception&) {
        // A preview that cannot be made leaves the previous one; OK reports the real error.
    }
}

} // namespace quillaby::ui
