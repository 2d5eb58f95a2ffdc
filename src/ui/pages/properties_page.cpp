/*
 * Builds the Properties page, which shows the document's colour format, dimensions, sizes and
 * timing, and edits title, author and hotspot through the session's editing copy. Fill loads the
 * controls while m_filling is set, so the change signals raised by its setters are not taken as
 * user edits. TakeEdits copies the editing copy, changes one field and passes the result to
 * EditProperties. Colour, resize, size and test requests are only emitted as signals. The colour
 * and dimension texts forward left clicks to their buttons through the event filter.
 */
#include "ui/pages/properties_page.h"

#include "app/properties_view.h"
#include "app/sizes_row.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/image_conversion.h"
#include "ui/widgets/hotspot_picture.h"
#include "ui/widgets/value_label.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// An underlined caption tied to its field as the label's buddy.
QLabel* Buddy(const char* text, QWidget* field)
{
    auto* label = new QLabel(QString("<u>%1</u>").arg(text));
    label->setBuddy(field);
    return label;
}

// A value text with the button that changes it, under an underlined label.
void AddValueRow(QFormLayout* form, const char* label, QLabel* value, QPushButton* button,
                 const char* hint, int topic)
{
    button->setToolTip(hint);
    SetHelpTopic(button, topic);
    auto* row = new QHBoxLayout;
    row->addWidget(value, 1);
    row->addWidget(button);
    // The caption's buddy is the button, not the value text.
    form->addRow(Buddy(label, button), row);
}

// CRLF becomes LF so each line break shows once in a label; "a\r\nb" becomes "a\nb".
QString Plain(const std::string& text)
{
    return QString::fromStdString(text).replace("\r\n", "\n");
}

} // namespace

PropertiesPage::PropertiesPage(DocumentSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setAccessibleName("Properties");
    SetHelpTopic(this, kPropertiesTopic);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel("Below you can see and change the properties of the current animated cursor."));

    auto* form = new QFormLayout;
    m_title = new QLineEdit;
    m_title->setAccessibleName("Cursor Title");
    form->addRow(Buddy("Cursor Title:", m_title), m_title);
    m_author = new QLineEdit;
    m_author->setAccessibleName("Author Name");
    form->addRow(Buddy("Author Name:", m_author), m_author);

    m_color = new QLabel;
    m_color->setWordWrap(true);
    // The form gives the row only the button's height; the longest text takes two lines.
    m_color->setMinimumHeight(2 * m_color->fontMetrics().lineSpacing() + 2);
    m_change = new QPushButton("C&hange...");
    AddValueRow(form, "Color Format:", m_color, m_change,
                "Modify the color depth of the animated cursor", kColorsTopic);

    m_dimensions = new QLabel;
    m_resize = new QPushButton("Resi&ze...");
    AddValueRow(form, "Dimensions:", m_dimensions, m_resize,
                "Modify the size of the animated cursor", kResizeTopic);
    // The size the window shows and edits, among the sizes each frame holds.
    m_sizes = new QLabel;
    m_sizes->setWordWrap(true);
    m_chooser = new QComboBox;
    m_chooser->setToolTip("The size the preview, the frames and the frame windows show and edit");
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_addSize = new QPushButton("&Add size...");
    m_addSize->setToolTip("Adds an image of another size to every frame, rendered from its "
                          "nearest larger image");
    m_removeSize = new QPushButton("Re&move size");
    m_removeSize->setToolTip("Removes the chosen size's image from every frame");
    for (QWidget* control : {static_cast<QWidget*>(m_chooser), static_cast<QWidget*>(m_addSize),
                             static_cast<QWidget*>(m_removeSize)})
        SetHelpTopic(control, kPropertiesTopic);
    // The list above its controls: a cursor may hold many sizes, and the list wraps whole.
    auto* sizesRow = new QVBoxLayout;
    sizesRow->addWidget(m_sizes);
    auto* sizeControls = new QHBoxLayout;
    sizeControls->addWidget(m_chooser);
    sizeControls->addWidget(m_addSize);
    sizeControls->addWidget(m_removeSize);
    sizeControls->addStretch();
    sizesRow->addLayout(sizeControls);
    form->addRow(Buddy("Sizes:", m_chooser), sizesRow);
    // activated fires only on a user pick; the m_filling check also covers a pick during
    // FillSizes. The index follows the order in which FillSizes added the names.
    connect(m_chooser, &QComboBox::activated, this, [this](int index) {
        if (!m_filling)
            emit sizeChosen(index);
    });
    connect(m_addSize, &QPushButton::clicked, this, [this] { emit addSizeRequested(); });
    connect(m_removeSize, &QPushButton::clicked, this, [this] { emit removeSizeRequested(); });

    // The texts work as links to their buttons.
    for (QLabel* text : {m_color, m_dimensions}) {
        text->setCursor(Qt::PointingHandCursor);
        text->installEventFilter(this);
    }
    connect(m_change, &QPushButton::clicked, this, [this] { emit changeColorsRequested(); });
    connect(m_resize, &QPushButton::clicked, this, [this] { emit resizeRequested(); });

    m_x = new QSpinBox;
    m_y = new QSpinBox;
    for (QSpinBox* box : {m_x, m_y}) {
        // Fill clamps a stored hotspot above 255 to 255 in the box; since TakeEdits copies the
        // spin values only for a hotspot edit, a title or author edit keeps the stored value.
        box->setRange(0, 255);
        box->setSingleStep(1);
    }
    m_x->setAccessibleName("Hotspot X");
    m_y->setAccessibleName("Hotspot Y");
    auto* hotspotRow = new QHBoxLayout;
    hotspotRow->addWidget(new QLabel("X:"));
    hotspotRow->addWidget(m_x);
    hotspotRow->addWidget(new QLabel("Y:"));
    hotspotRow->addWidget(m_y);
    hotspotRow->addStretch();
    form->addRow(Buddy("Hotspot:", m_x), hotspotRow);

    m_picture = new HotspotPicture;
    auto* box = new QFrame;
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    box->setAccessibleName("Hotspot picture area");
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    box->setMinimumHeight(100);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->addWidget(m_picture);
    form->addRow(QString(), box);

    m_info = new QLabel;
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(Buddy("Animation Info:", m_info), m_info);
    // The hotspot picture takes the height the page has to spare.
    layout->addLayout(form, 1);

    m_test = new QPushButton("Te&st Cursor");
    m_test->setToolTip(
        "Changes the default mouse cursor to the animated cursor during 30 seconds or less.");
    m_test->setAccessibleName("Test Cursor");
    layout->addWidget(m_test, 0, Qt::AlignLeft);
    connect(m_test, &QPushButton::clicked, this, [this] { emit testCursorRequested(); });

    connect(m_title, &QLineEdit::textEdited, this, [this] { TakeEdits(Field::Title); });
    connect(m_author, &QLineEdit::textEdited, this, [this] { TakeEdits(Field::Author); });
    for (QSpinBox* box : {m_x, m_y})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            TakeEdits(Field::Hotspot);
            RedrawHotspot();
        });
    // Through the spin edits, so a click and a key make the same edit as typing does.
    connect(m_picture, &HotspotPicture::hotspotChosen, this, [this](int x, int y) {
        // Setting X and then Y makes two edits: a click at (5, 9) from (1, 1) passes (5, 1) and
        // then (5, 9) to the session.
        m_x->setValue(x);
        m_y->setValue(y);
    });
}

bool PropertiesPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release counts; the base call still lets the label handle the event.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_color)
            m_change->click();
        else if (watched == m_dimensions)
            m_resize->click();
    }
    return QWidget::eventFilter(watched, event);
}

void PropertiesPage::TakeEdits(Field field)
{
    // Changes raised while Fill or FillSizes sets the controls are ignored.
    if (m_filling)
        return;
    // Only the field the user changed: a hotspot beyond the spin edits' range stays as read.
    EditingCopy typed = m_session.editing;
    if (field == Field::Title)
        typed.title = m_title->text().toStdString();
    else if (field == Field::Author)
        typed.author = m_author->text().toStdString();
    else {
        typed.hotspotX = m_x->value();
        typed.hotspotY = m_y->value();
    }
    // The session receives the whole copy, with one field changed.
    m_session.EditProperties(typed);
}

void PropertiesPage::Fill()
{
    const TKAniCur& document = m_session.Document();
    m_filling = true;
    m_title->setText(QString::fromStdString(m_session.editing.title));
    m_author->setText(QString::fromStdString(m_session.editing.author));
    m_x->setValue(static_cast<int>(m_session.editing.hotspotX));
    m_y->setValue(static_cast<int>(m_session.editing.hotspotY));
    m_filling = false;
    // The value texts are refreshed only when the document has at least one step and one frame.
    if (document.StepCount() > 0 && document.FrameCount() > 0) {
        // The chosen size's image, which Change and Resize start from.
        const std::unique_ptr<TKExIcon> chosen = m_session.ChosenFrame(0);
        const TKExIcon& first = *chosen;
        ShowValue(m_color, "Color Format:", Plain(ColorFormatText(first.GetPixelFormat())));
        ShowValue(m_dimensions,
                  "Dimensions:", Plain(DimensionsText(first.GetWidth(), first.GetHeight())));
        FillSizes();
        // The locale's decimal point is passed as a char; a point outside Latin-1 gives toLatin1()
        // == 0 and falls back to '.'. With a German locale, ',' is passed.
        const QChar point = QLocale().decimalPoint().at(0);
        ShowValue(m_info, "Animation Info:",
                  Plain(AnimationInfoText(static_cast<std::uint64_t>(document.StepCount()),
                                          TotalJiffies(document),
                                          point.toLatin1() ? point.toLatin1() : '.')));
    }
    // The picture and the mark are redrawn even when the value texts were not refreshed.
    RedrawPicture();
    RedrawHotspot();
}

void PropertiesPage::FillSizes()
{
    const SizesRow row = SizesRowOf(m_session);
    QStringList names;
    for (const std::string& size : row.sizes)
        names << QString::fromStdString(size);
    ShowValue(m_sizes, "Sizes:", names.join(", "));
    // The flag is restored rather than cleared, so it remains correct whether or not FillSizes
    // runs inside a filling pass.
    const bool filling = m_filling;
    m_filling = true;
    m_chooser->clear();
    m_chooser->addItems(names);
    m_chooser->setCurrentIndex(row.chosen);
    m_filling = filling;
    // Remove size is enabled only when the session's sizes row allows removing the chosen size.
    m_removeSize->setEnabled(row.canRemove);
}

void PropertiesPage::RedrawHotspot()
{
    m_picture->SetHotspot(m_x->value(), m_y->value());
}

void PropertiesPage::RedrawPicture()
{
    try {
        // Any std::exception raised while building or converting the picture ends with an empty
        // picture.
        m_picture->SetPicture(ToQImage(quillaby::HotspotPicture(m_session.Document())));
    }
    catch (const std::exception&) {
        // A picture that cannot be drawn is left out; the page stays usable.
        m_picture->SetPicture(QImage());
    }
}

} // namespace quillaby::ui
