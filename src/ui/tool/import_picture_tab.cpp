/*
 * Shows an ImportModel and writes user changes straight into it: each control's handler updates
 * the model and then redraws from it. ShowModel, ShowSelection and ShowPicture copy the model back
 * into the controls. m_showing is set while the page writes controls itself, so the change signals
 * this fires don't write back. The selection has two views, the spin boxes and the image view's
 * marquee, and both are kept in step through the model's selectionEdits. The dialog calls Accept
 * on OK to check the selection and store it.
 */
#include "ui/tool/import_picture_tab.h"

#include "import/import_model.h"
#include "platform/errors.h"
#include "platform/picture_limits.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/image_conversion.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/magnifier.h"
#include "ui/widgets/named_color_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillaby::ui {
namespace {

// The starting zoom; the dialog's RestorePlacement replaces it with the stored level before each
// showing.
inline constexpr int kDefaultZoom = 2;
inline constexpr const char* kIntro =
    "Use the rectangular marquee below to select the part of the image you wish to import. In "
    "case of an animation, each cursor frame will be created using this selection. Note: the "
    "displayed image has been already automatically converted into the <A href=\"color\">current "
    "color format</A> of the animated cursor.";
inline constexpr const char* kPickerHint = "Select the transparency color directly from the image";
inline constexpr const char* kColorDialogTitle = "Set background color";

// The picker's face: cross hairs, as the cursor it turns on.
QIcon PickerIcon()
{
    // A 16 by 16 transparent icon with a horizontal and a vertical line crossing at its centre,
    // and a circle around the crossing.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(8, 1, 8, 15);
    painter.drawLine(1, 8, 15, 8);
    painter.drawEllipse(4, 4, 8, 8);
    return QIcon(pixmap);
}

QSpinBox* SelectionEdit(const char* name, int low)
{
    auto* edit = new QSpinBox;
    // Every edit tops out at kMaxPictureSide. The lower bound is 0 for Width and Height, and the
    // negative maximum for Left and Top, so a selection may start outside the image.
    edit->setRange(low, static_cast<int>(kMaxPictureSide));
    edit->setAccessibleName(name);
    return edit;
}

} // namespace

ImportPictureTab::ImportPictureTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Import Picture");

    auto* intro = new QLabel(kIntro);
    intro->setWordWrap(true);
    intro->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(intro, &QLabel::linkActivated, this,
            [this](const QString&) { ShowHelpTopic(this, kColorsTopic); });

    m_view = new ImageView;
    m_view->SetMarqueeShown(true);
    m_magnifier = new Magnifier;
    m_zoom = new QSpinBox;
    m_zoom->setRange(1, 10);
    m_zoom->setValue(kDefaultZoom);
    m_zoom->setAccessibleName("Zoom Level");
    // The spin box gets its value before the connection below exists, so the magnifier is given
    // the same zoom directly.
    m_magnifier->SetZoom(kDefaultZoom);
    m_frames = new QComboBox;
    m_frames->setAccessibleName("View Frame");
    // The list stays disabled until a model with listEnabled is shown.
    m_frames->setEnabled(false);
    m_everyFrame = new QCheckBox("Import every frame");
    m_everyFrame->setToolTip("Adds one frame for each frame of the animation, each cut with this "
                             "selection and shown as long as in the animation");
    m_everyFrame->setVisible(false);

    auto* side = new QFormLayout;
    side->addRow(m_magnifier);
    auto* zoomLabel = new QLabel("Zoom Level:");
    zoomLabel->setBuddy(m_zoom);
    side->addRow(zoomLabel, m_zoom);
    auto* framesLabel = new QLabel("View Frame:");
    framesLabel->setBuddy(m_frames);
    side->addRow(framesLabel, m_frames);
    side->addRow(m_everyFrame);
    auto* column = new QVBoxLayout;
    column->addLayout(side);
    column->addWidget(BuildSelectionGroup());
    column->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_view, 1);
    middle->addLayout(column);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(middle, 1);
    layout->addWidget(BuildTransparencyGroup());

    // Every later zoom change reaches the magnifier, including SetZoomLevel from the dialog.
    connect(m_zoom, &QSpinBox::valueChanged, m_magnifier, &Magnifier::SetZoom);
    connect(m_frames, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 comes from clear() emptying the list. m_showing covers ShowModel's refill, so
        // only a user's choice selects a model entry.
        if (m_showing || !m_model || index < 0)
            return;
        m_model->SelectEntry(index);
        ShowPicture();
    });
    connect(m_everyFrame, &QCheckBox::toggled, this, [this](bool on) {
        // Only the flag is written; the picture is not redrawn.
        if (!m_showing && m_model)
            m_model->everyFrame = on;
    });
    connect(m_view, &ImageView::MarqueeChanged, this, &ImportPictureTab::MarqueeChanged);
    connect(m_view, &ImageView::PointerMoved, this, [this](QPoint at) {
        // Each pointer move renders the part of the image the magnifier's source size covers
        // around the pointer.
        m_magnifier->SetPicture(m_view->RenderAround(at, m_magnifier->SourceSize()));
    });
    connect(m_view, &ImageView::PixelPicked, this, &ImportPictureTab::PixelPicked);
}

QWidget* ImportPictureTab::BuildSelectionGroup()
{
    auto* group = new QGroupBox("Selection:");
    group->setAccessibleName("Selection");
    m_left = SelectionEdit("Left", -static_cast<int>(kMaxPictureSide));
    m_top = SelectionEdit("Top", -static_cast<int>(kMaxPictureSide));
    m_width = SelectionEdit("Width", 0);
    m_height = SelectionEdit("Height", 0);
    m_selectAll = new QPushButton("Select All");
    m_selectAll->setAccessibleName("Select All");
    auto* form = new QFormLayout(group);
    const std::pair<const char*, QSpinBox*> rows[] = {
        {"Left:", m_left}, {"Top:", m_top}, {"Width:", m_width}, {"Height:", m_height}};
    for (const auto& row : rows) {
        auto* label = new QLabel(row.first);
        label->setBuddy(row.second);
        form->addRow(label, row.second);
        // All four edits lead to EditsChanged, which rebuilds the whole selection from their
        // current values.
        connect(row.second, &QSpinBox::valueChanged, this, &ImportPictureTab::EditsChanged);
    }
    form->addRow(m_selectAll);
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        // The model chooses the whole-image selection. The edits and marquee then show it, and the
        // marquee is marked selected.
        m_model->SelectAll();
        ShowSelection();
        m_view->SetMarqueeSelected(true);
    });
    return group;
}

QWidget* ImportPictureTab::BuildTransparencyGroup()
{
    auto* group = new QGroupBox("Transparency:");
    group->setAccessibleName("Transparency");
    m_color = new NamedColorBox("Background Color");
    m_colorDialog = new QToolButton;
    m_colorDialog->setText("...");
    m_colorDialog->setAccessibleName(kColorDialogTitle);
    m_colorDialog->setToolTip(kColorDialogTitle);
    m_picker = new QToolButton;
    m_picker->setCheckable(true);
    m_picker->setIcon(PickerIcon());
    m_picker->setToolTip(kPickerHint);
    m_picker->setAccessibleName(kPickerHint);
    m_makeTransparent = new QCheckBox("Set the color as transparent");
    m_makeTransparent->setAccessibleName("Set the color as transparent");
    m_keepAlpha = new QCheckBox("Use alpha channel for transparency (only for 32-bit cursors)");
    m_keepAlpha->setAccessibleName("Use alpha channel for transparency (only for 32-bit cursors)");
    m_keepAlpha->setEnabled(false);

    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel("Background Color:");
    colorLabel->setBuddy(m_color);
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_color);
    colorRow->addWidget(m_colorDialog);
    colorRow->addWidget(m_picker);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(colorRow);
    layout->addWidget(m_makeTransparent);
    layout->addWidget(m_keepAlpha);

    connect(m_color, &NamedColorBox::colorChanged, this, &ImportPictureTab::SetTransparencyColor);
    connect(m_colorDialog, &QToolButton::clicked, this, [this] {
        // With no model, the colour dialog starts from the default transparency colour. Only red,
        // green and blue are passed, so alpha plays no part.
        const TColor c = m_model ? m_model->transparencyColor : kDefaultTransparencyColor;
        const QColor chosen = QColorDialog::getColor(QColor(RedOf(c), GreenOf(c), BlueOf(c)), this,
                                                     kColorDialogTitle);
        // QColorDialog returns an invalid colour when cancelled, so cancelling changes nothing.
        if (chosen.isValid())
            SetTransparencyColor(MakeColor(chosen.red(), chosen.green(), chosen.blue()));
    });
    connect(m_picker, &QToolButton::toggled, this, &ImportPictureTab::PickerToggled);
    connect(m_makeTransparent, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing || !m_model)
            return;
        m_model->SetMakeTransparent(on);
        ShowPicture();
    });
    connect(m_keepAlpha, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing || !m_model)
            return;
        m_model->SetKeepAlpha(on);
        ShowPicture();
    });
    return group;
}

void ImportPictureTab::SetModel(ImportModel* model)
{
    m_model = model;
    // The picker is turned off so a new model never opens in pick mode.
    m_picker->setChecked(false);
    ShowModel();
    // Every opening starts with the marquee selected.
    m_view->SetMarqueeSelected(true);
}

void ImportPictureTab::ShowModel()
{
    // The guard is held while the list is cleared, refilled and its index set, and while every box
    // is checked.
    m_showing = true;
    m_frames->clear();
    m_everyFrame->setVisible(false);
    if (m_model) {
        QStringList entries;
        entries.reserve(static_cast<int>(m_model->entries.size()));
        for (const std::string& entry : m_model->entries)
            entries << QString::fromStdString(entry);
        m_frames->addItems(entries);
        m_frames->setCurrentIndex(m_model->selectedEntry);
        m_frames->setEnabled(m_model->listEnabled);
        // Only where the import adds frames from an animation.
        m_everyFrame->setVisible(m_model->everyFrameEnabled);
        m_everyFrame->setChecked(m_model->everyFrame);
        m_color->SetColor(m_model->transparencyColor);
        m_makeTransparent->setChecked(m_model->makeTransparent);
        m_keepAlpha->setChecked(m_model->keepAlpha);
        m_keepAlpha->setEnabled(m_model->keepAlphaEnabled);
    }
    // The guard is cleared before ShowSelection, which sets and clears its own.
    m_showing = false;
    ShowSelection();
    ShowPicture();
}

void ImportPictureTab::ShowPicture()
{
    if (!m_model) {
        m_view->SetPicture(QImage());
        return;
    }
    const ImportModel* model = m_model;
    // The view gets only the image size and a function that renders any part it asks for. The
    // function keeps the model pointer, so the model must outlive the view's use of it. QRect's
    // right and bottom are inclusive and Rect's are exclusive: a part from 0,0 to 9,9 becomes
    // Rect{0, 0, 10, 10}.
    m_view->SetPicture(QSize(model->workImage.Width(), model->workImage.Height()),
                       [model](const QRect& part) {
                           return ToQImage(model->ShownPart(
                               Rect{part.left(), part.top(), part.right() + 1, part.bottom() + 1}));
                       });
}

void ImportPictureTab::ShowSelection()
{
    if (!m_model)
        return;
    const Rect& r = m_model->selectionEdits;
    m_showing = true;
    // Each edit is written only when it differs, so a caret in it stays put.
    const std::pair<QSpinBox*, int> values[] = {
        {m_left, r.left}, {m_top, r.top}, {m_width, r.Width()}, {m_height, r.Height()}};
    for (const auto& [edit, value] : values)
        if (edit->value() != value)
            edit->setValue(value);
    m_showing = false;
    m_view->SetMarquee(r);
}

void ImportPictureTab::EditsChanged()
{
    if (m_showing || !m_model)
        return;
    const int left = m_left->value(), top = m_top->value();
    // Right and bottom lie just past the edge: Left 10 with Width 32 gives a right of 42.
    m_model->selectionEdits = Rect{left, top, left + m_width->value(), top + m_height->value()};
    m_view->SetMarquee(m_model->selectionEdits);
    // After typing, the marquee shows as the active selection.
    m_view->SetMarqueeSelected(true);
}

void ImportPictureTab::MarqueeChanged()
{
    if (!m_model)
        return;
    // A marquee drag goes to the model and then to the edits. ShowSelection sets the edits under
    // its guard, so EditsChanged doesn't write them back.
    m_model->selectionEdits = m_view->Marquee();
    ShowSelection();
}

void ImportPictureTab::SetTransparencyColor(TColor color)
{
    // The colour box is updated even with no model; only the model and the picture need one.
    m_color->SetColor(color);
    if (!m_model)
        return;
    m_model->SetTransparencyColor(color);
    ShowPicture();
}

void ImportPictureTab::PickerToggled(bool on)
{
    m_view->SetPickMode(on);
    if (!on)
        return;
    const Rect& r = m_view->Marquee();
    m_view->EnsureMarqueeVisible();
    // Taking the minimum of each pair finds the top-left corner even when the marquee's corners
    // are reversed. The view scrolls the marquee into view first, then the pointer moves 5 pixels
    // inside that corner.
    const QPoint corner =
        m_view->ViewportPointOf(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)));
    QCursor::setPos(m_view->viewport()->mapToGlobal(corner + QPoint(5, 5)));
}

void ImportPictureTab::PixelPicked(QPoint pixel)
{
    // Each pick is single-use: unchecking the picker ends pick mode through PickerToggled.
    m_picker->setChecked(false);
    // An empty work image has no pixel to read, so it gives no colour.
    if (m_model && !m_model->workImage.Empty())
        SetTransparencyColor(m_model->workImage.Pixel(pixel.x(), pixel.y()));
}

bool ImportPictureTab::Accept()
{
    if (!m_model)
        return true;
    try {
        // CheckSelection reports an invalid selection by throwing Error.
        m_model->CheckSelection();
    }
    catch (const Error& error) {
        // Modal to the dialog, without a loop of its own: the dialog stays open for a new
        // selection once it is dismissed.
        auto* box = new QMessageBox(QMessageBox::Critical, QApplication::applicationName(),
                                    QString::fromUtf8(error.what()), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once and WA_DeleteOnClose frees the box when it closes. Returning
        // false keeps the dialog open.
        box->open();
        return false;
    }
    // The selection is stored only after the check passes.
    m_model->StoreSelection();
    return true;
}

int ImportPictureTab::ZoomLevel() const
{
    return m_zoom->value();
}

void ImportPictureTab::SetZoomLevel(int level)
{
    // QSpinBox keeps the value within 1..10, and the change reaches the magnifier through the
    // connection above.
    m_zoom->setValue(level);
}

} // namespace quillaby::ui
