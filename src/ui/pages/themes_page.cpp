/*
 * Shows an opened cursor theme as a four-column table of roles with playing previews, and lets the
 * user open a theme folder or archive, replace a role's file from a cursor file or the current
 * document, and build, install, apply or export the theme. Every decision is asked of m_model; the
 * page rebuilds the whole table with Fill after opening and refills one row with FillRow after a
 * replacement. Opening and the four write commands go through JobRunner::Start, which takes a work
 * function and a completion handler that updates the page. Each command returns false while a job
 * is busy. A timer that runs only while the page is visible calls Tick, which redraws just the
 * previews the model says have advanced.
 */
#include "ui/pages/themes_page.h"

#include "app/application.h"
#include "app/command_boundary.h"
#include "app/picture_fit.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/image_conversion.h"
#include "ui/main/job_runner.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace quillaby::ui {

namespace {

// Room for a 32-pixel cursor at its own size, with a margin; larger ones are reduced.
constexpr int kPreviewSide = 40;
// Preview items carry their decoded picture under this role: ShowPicture writes it and
// PreviewDelegate reads it back.
constexpr int kPictureRole = Qt::UserRole;

// The order matches the header labels given in the constructor, so these values serve both as cell
// columns and as header sections.
enum Column
{
    kPreviewColumn,
    kRoleColumn,
    kFileColumn,
    kSizesColumn
};

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The preview column: the role's picture at its own size (whole screen pixels per pixel at a
// high scale), as the preview box shows a cursor.
class PreviewDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The item panel is drawn first so that selection and hover backgrounds still show behind the
    // picture or in an empty cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);
        const QImage image = index.data(kPictureRole).value<QImage>();
        if (image.isNull())
            return;
        // Fitting is done in device pixels, so on a scaled screen each cursor pixel covers whole
        // screen pixels.
        const qreal ratio = painter->device()->devicePixelRatioF();
        // A 2-pixel inset on every side: a 40-pixel-wide cell gives a 36-pixel box, which at ratio
        // 2 is 72 device pixels.
        const QRect box = option.rect.adjusted(2, 2, -2, -2);
        // The box is floored to whole device pixels so that the fitted picture never runs past the
        // box.
        const PictureFit fit = FitPicture(
            image.width(), image.height(), static_cast<int>(std::floor(box.width() * ratio)),
            static_cast<int>(std::floor(box.height() * ratio)), WholeScale(ratio));
        // When the fit leaves nothing to show, the cell keeps only its panel.
        if (fit.Empty())
            return;
        // save and restore keep the translation and the 1/ratio scale from leaking into later
        // painting by the table.
        painter->save();
        painter->translate(box.topLeft());
        // After this scale, the device-pixel coordinates in fit.shown map one to one onto the
        // screen.
        painter->scale(1 / ratio, 1 / ratio);
        // Smoothing is used only when the picture had to be reduced, so a picture shown at its own
        // or a whole enlarged scale keeps sharp pixel edges.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, fit.reduced);
        const Rect& shown = fit.shown;
        painter->drawImage(QRect(shown.left, shown.top, shown.Width(), shown.Height()), image);
        painter->restore();
    }
    // The hint ignores the picture, so the preview column sizes to 40 pixels (or to its header)
    // whatever the theme holds.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {kPreviewSide, kPreviewSide};
    }
};

// setBuddy makes the label's & mnemonic move focus to the field. The label has no parent until a
// layout places it.
QLabel* Buddy(const char* text, QWidget* field)
{
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}

} // namespace

// Widgets are built top to bottom in display order. The closing Fill gives every control the
// model's current state, so the page is correct before anything is opened.
ThemesPage::ThemesPage(Application& app, Prompts& prompts, JobRunner& jobs, QWidget* parent)
    : QWidget(parent), m_app(app), m_prompts(prompts), m_jobs(jobs)
{
    setAccessibleName("Cursor Themes");
    SetHelpTopic(this, kThemesTopic);
    auto* layout = new QVBoxLayout(this);

    auto* openRow = new QHBoxLayout;
    auto* open = new QPushButton("&Open Theme...");
    open->setToolTip(Q(texts::kThemeOpenTitle));
    openRow->addWidget(open);
    auto* openArchive = new QPushButton("Open &Archive...");
    openArchive->setToolTip(Q(texts::kThemeArchiveTitle));
    openRow->addWidget(openArchive);
    openRow->addStretch();
    layout->addLayout(openRow);
    m_caption = new QLabel;
    m_caption->setWordWrap(true);
    layout->addWidget(m_caption);

    // The table starts with no rows; Fill sets the count from the model.
    m_roles = new QTableWidget(0, 4);
    m_roles->setHorizontalHeaderLabels({"Preview", "Role", "File", "Sizes"});
    m_roles->verticalHeader()->hide();
    m_roles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are a fixed 44 pixels, which holds the 40-pixel preview plus the delegate's 2-pixel
    // inset above and below.
    m_roles->verticalHeader()->setDefaultSectionSize(kPreviewSide + 4);
    m_roles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_roles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_roles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_roles->setWordWrap(false);
    // The delegate is parented to the table, so the table deletes it.
    m_roles->setItemDelegateForColumn(kPreviewColumn, new PreviewDelegate(m_roles));
    QHeaderView* header = m_roles->horizontalHeader();
    header->setSectionResizeMode(kPreviewColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kRoleColumn, QHeaderView::ResizeToContents);
    // Only the file column stretches and takes the spare width; the others size to their contents.
    header->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kSizesColumn, QHeaderView::ResizeToContents);
    // Qt reads a table without its buddy's text: the same words, given.
    m_roles->setAccessibleName("Roles");
    layout->addWidget(Buddy("Ro&les:", m_roles));
    layout->addWidget(m_roles, 1);

    auto* replaceRow = new QHBoxLayout;
    m_replaceFile = new QPushButton("Replace with &Cursor File...");
    m_replaceDocument = new QPushButton("Replace with Current Doc&ument");
    replaceRow->addWidget(m_replaceFile);
    replaceRow->addWidget(m_replaceDocument);
    replaceRow->addStretch();
    layout->addLayout(replaceRow);

    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setToolTip("The name the theme is built, installed and exported under");
    form->addRow(Buddy("Theme &name:", m_name), m_name);
    m_size = new QSpinBox;
    // At 0 the box shows the special value text instead of "0 pixels".
    m_size->setRange(0, 512);
    m_size->setSpecialValueText(Q(texts::kThemeApplySizeCaption));
    m_size->setSuffix(" pixels");
    m_size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    form->addRow(Buddy("Si&ze when applied:", m_size), m_size);
    layout->addLayout(form);

    auto* writeRow = new QHBoxLayout;
    m_build = new QPushButton("&Build Theme...");
    m_build->setToolTip("Build an X cursor theme in a folder you choose");
    m_install = new QPushButton("&Install");
    m_install->setToolTip("Install the theme in your ~/.icons");
    m_apply = new QPushButton("A&pply");
    m_apply->setToolTip("Install the theme and make it your desktop's cursor theme");
    m_export = new QPushButton("E&xport to Windows...");
    m_export->setToolTip("Write Windows cursors with an install.inf in a folder you choose");
    // These four share one enabled state, set from actions.write in UpdateActions.
    for (QPushButton* button : {m_build, m_install, m_apply, m_export})
        writeRow->addWidget(button);
    writeRow->addStretch();
    layout->addLayout(writeRow);

    // The timer is only configured here; showEvent starts it and hideEvent stops it.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kPreviewTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ThemesPage::Tick);
    // A lambda is needed because clicked carries a bool that OpenTheme cannot take; calling it
    // with no source makes it ask for a folder.
    connect(open, &QPushButton::clicked, this, [this] { OpenTheme(); });
    connect(openArchive, &QPushButton::clicked, this, &ThemesPage::OpenArchive);
    connect(m_replaceFile, &QPushButton::clicked, this, &ThemesPage::ReplaceWithFile);
    connect(m_replaceDocument, &QPushButton::clicked, this, &ThemesPage::ReplaceWithDocument);
    connect(m_build, &QPushButton::clicked, this, &ThemesPage::Build);
    connect(m_install, &QPushButton::clicked, this, &ThemesPage::Install);
    connect(m_apply, &QPushButton::clicked, this, &ThemesPage::Apply);
    connect(m_export, &QPushButton::clicked, this, &ThemesPage::ExportWindows);
    // Replacing needs a chosen role, so each selection change asks the model again what the
    // buttons may do.
    connect(m_roles, &QTableWidget::itemSelectionChanged, this, &ThemesPage::UpdateActions);
    // textEdited fires only for the user's typing, not for Fill's setText, so refilling never
    // writes the shown name back into the options.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.options.name = text.toStdString(); });
    // valueChanged also fires for Fill's setValue, which only writes the model's own value back
    // unchanged.
    connect(m_size, &QSpinBox::valueChanged, this,
            [this](int value) { m_model.options.applySize = value; });
    Fill();
}

// setRowCount grows or shrinks the table to the model's row count, and every row is then refilled,
// so rows left from an earlier theme cannot survive.
void ThemesPage::Fill()
{
    const auto& rows = m_model.Rows();
    m_caption->setText(Q(m_model.Caption()));
    m_roles->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t role = 0; role < rows.size(); ++role)
        FillRow(role);
    m_name->setText(Q(m_model.options.name));
    // The placeholder shows the opened theme's name only while no name has been typed.
    m_name->setPlaceholderText(Q(m_model.OpenedName()));
    m_size->setValue(m_model.options.applySize);
    UpdateActions();
}

// Each call makes new items for all four cells of the row, so a refill after a replacement shows
// the row's current file, sizes and mark.
void ThemesPage::FillRow(std::size_t role)
{
    const ThemeRoleView& row = m_model.Rows()[role];
    const int r = static_cast<int>(role);
    auto* preview = new QTableWidgetItem;
    // The preview cell has no text, so screen readers get a description: 8 steps reads "animated,
    // 8 steps", 1 reads "still", 0 reads "none".
    preview->setData(Qt::AccessibleTextRole, row.steps > 1
                                                 ? QString("animated, %1 steps").arg(row.steps)
                                             : row.steps == 1 ? QString("still")
                                                              : QString("none"));
    m_roles->setItem(r, kPreviewColumn, preview);
    m_roles->setItem(r, kRoleColumn, new QTableWidgetItem(Q(row.role)));
    auto* file = new QTableWidgetItem(Q(row.file));
    // The cell shows only the file, and the tooltip holds its full path.
    file->setToolTip(Q(row.path));
    // A replaced role is set apart by a bold file name and, for screen readers, ", replaced" after
    // the name.
    if (row.replaced) {
        QFont bold = file->font();
        bold.setBold(true);
        file->setFont(bold);
        file->setData(Qt::AccessibleTextRole, Q(row.file + ", replaced"));
    }
    m_roles->setItem(r, kFileColumn, file);
    m_roles->setItem(r, kSizesColumn, new QTableWidgetItem(Q(row.sizes)));
    // The picture comes last because ShowPicture looks up the preview item set above.
    ShowPicture(role);
}

// An empty player stores a null image, which the delegate skips. The null-item check covers rows
// that have not been filled yet.
void ThemesPage::ShowPicture(std::size_t role)
{
    const PreviewPlayer& player = m_model.Player(role);
    QTableWidgetItem* item = m_roles->item(static_cast<int>(role), kPreviewColumn);
    if (item)
        item->setData(kPictureRole, player.Empty() ? QImage() : ToQImage(player.Picture()));
}

// The model returns only the roles whose frame changed on this tick, so unchanged previews are not
// converted again.
void ThemesPage::Tick()
{
    for (std::size_t role : m_model.Tick())
        ShowPicture(role);
}

// Selection is a single whole row, so the row of any selected cell is the chosen role; no
// selection gives nullopt.
std::optional<std::size_t> ThemesPage::ChosenRole() const
{
    const QList<QTableWidgetItem*> chosen = m_roles->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(chosen.front()->row());
}

void ThemesPage::ChooseRole(std::size_t role)
{
    m_roles->selectRow(static_cast<int>(role));
}

void ThemesPage::UpdateActions()
{
    // The document state is read at each call, because a document can be loaded or closed while
    // this page is unchanged.
    const ThemePageActions actions = m_model.Actions(ChosenRole(), m_app.session().Loaded());
    m_replaceFile->setEnabled(actions.replace);
    m_replaceDocument->setEnabled(actions.replaceWithDocument);
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_name, m_size, m_build, m_install, m_apply, m_export})
        control->setEnabled(actions.write);
}

// Returns false when busy or when the folder prompt is cancelled; otherwise it returns whether the
// job started. A given source skips the prompt, which is how OpenArchive passes its file.
bool ThemesPage::OpenTheme(const std::string& given)
{
    if (m_jobs.Busy())
        return false;
    std::string source = given;
    if (source.empty()) {
        const std::optional<std::string> folder = m_prompts.ChooseFolder(texts::kThemeOpenTitle);
        if (!folder)
            return false;
        source = *folder;
    }
    // The work captures the source by value, since it may run after this call has returned.
    return m_jobs.Start<std::shared_ptr<OpenedTheme>>(
        [source](const ProgressFn& progress) {
            return ThemePageModel::OpenTheme(source, progress);
        },
        [this](std::shared_ptr<OpenedTheme> opened) {
            // The warnings are copied before the model takes ownership of the opened theme.
            const std::vector<std::string> warnings = opened->warnings;
            m_model.Adopt(std::move(opened));
            Fill();
            m_prompts.ShowStatus(m_model.Caption(), false);
            for (const std::string& warning : warnings)
                m_prompts.ShowMessage(warning, MessageKind::Warning);
        });
}

// Only the first chosen file is opened; choosing none returns false.
bool ThemesPage::OpenArchive()
{
    if (m_jobs.Busy())
        return false;
    const std::vector<std::string> files =
        m_prompts.ChooseFiles({texts::kThemeArchiveTitle, texts::kThemeArchiveFilter});
    return !files.empty() && OpenTheme(files.front());
}

bool ThemesPage::ReplaceWithFile()
{
    const std::optional<std::size_t> role = ChosenRole();
    // The document state is given as false because only the replace flag is read here.
    if (m_jobs.Busy() || !m_model.Actions(role, false).replace)
        return false;
    const std::vector<std::string> files =
        m_prompts.ChooseFiles({texts::kThemeReplaceTitle, texts::kThemeReplaceFilter});
    if (files.empty())
        return false;
    std::string said;
    // When RunCommand reports failure, the table and status are left untouched.
    if (!RunCommand(m_prompts, [&] { said = m_model.ReplaceWithFile(*role, files.front()); }))
        return false;
    // Only the replaced row is refilled; the other rows keep their items.
    FillRow(*role);
    m_prompts.ShowStatus(said, false);
    return true;
}

bool ThemesPage::ReplaceWithDocument()
{
    const std::optional<std::size_t> role = ChosenRole();
    if (m_jobs.Busy() || !m_model.Actions(role, m_app.session().Loaded()).replaceWithDocument)
        return false;
    std::string said;
    if (!RunCommand(m_prompts, [&] {
            said = m_model.ReplaceWithDocument(*role, m_app.session().Document(),
                                               m_app.DocumentName());
        }))
        return false;
    FillRow(*role);
    m_prompts.ShowStatus(said, false);
    return true;
}

// The steps run in order inside one RunCommand: the name is checked, a folder is asked for, the
// model turns it into the output folder, and writing over an existing one must be confirmed with
// Yes. A cancelled prompt or a No leaves the result empty.
std::optional<std::string> ThemesPage::ChooseOutput(const char* title)
{
    std::optional<std::string> output;
    RunCommand(m_prompts, [&] {
        // A name that cannot be written is said before a folder is asked for.
        m_model.ThemeName();
        const std::optional<std::string> folder = m_prompts.ChooseFolder(title);
        if (!folder)
            return;
        const std::string chosen = m_model.OutputFolder(*folder);
        if (const auto question = m_model.WriteOverQuestion(chosen);
            question && !m_prompts.Confirm(*question, ConfirmButtons::YesNo))
            return;
        output = chosen;
    });
    return output;
}

// One completion serves every write job: the result's message goes to the status line, then each
// warning is shown as its own dialog.
bool ThemesPage::Run(const ThemePageModel::Work& work)
{
    return m_jobs.Start<ThemeJobResult>(work, [this](ThemeJobResult result) {
        m_prompts.ShowStatus(result.message, false);
        for (const std::string& warning : result.warnings)
            m_prompts.ShowMessage(warning, MessageKind::Warning);
    });
}

// The output folder is chosen before the job starts; started stays false when no folder is chosen,
// or when creating the work or starting the job fails.
bool ThemesPage::Build()
{
    if (m_jobs.Busy() || !m_model.IsOpen())
        return false;
    const std::optional<std::string> output = ChooseOutput(texts::kThemeBuildTitle);
    bool started = false;
    if (output)
        RunCommand(m_prompts, [&] { started = Run(m_model.BuildWork(*output)); });
    return started;
}

// The same steps as Build, with the Windows export work.
bool ThemesPage::ExportWindows()
{
    if (m_jobs.Busy() || !m_model.IsOpen())
        return false;
    const std::optional<std::string> output = ChooseOutput(texts::kThemeExportTitle);
    bool started = false;
    if (output)
        RunCommand(m_prompts, [&] { started = Run(m_model.ExportWork(*output)); });
    return started;
}

// No folder is asked for; the desktop settings are read from the environment when the button is
// used.
bool ThemesPage::Install()
{
    bool started = false;
    if (!m_jobs.Busy() && m_model.IsOpen())
        RunCommand(m_prompts,
                   [&] { started = Run(m_model.InstallWork(DesktopSettingsFromEnvironment())); });
    return started;
}

// Follows the same steps as Install, with the apply work.
bool ThemesPage::Apply()
{
    bool started = false;
    if (!m_jobs.Busy() && m_model.IsOpen())
        RunCommand(m_prompts,
                   [&] { started = Run(m_model.ApplyWork(DesktopSettingsFromEnvironment())); });
    return started;
}

// Previews animate only while the page is visible.
void ThemesPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

// The timer is stopped first so that no tick arrives after the page has begun hiding.
void ThemesPage::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace quillaby::ui
