/*
 * Builds the frames page: a list view over a FrameListModel, four labels of links, a context menu
 * and list shortcuts, most of which feed an anchor string into RunLink. RunLink reads the list's
 * selection, Run dispatches the anchor to a frame command inside RunCommand, and Apply selects
 * whatever steps the command returns. Rebuild chooses which PreviewPlayer the model shows, either
 * the shared preview or a private player built from the chosen images, then refits the grid and
 * restores the selection. FitGrid sizes each cell from the first picture and worst-case captions,
 * and the event filter reruns it when the list's font or style changes.
 */
#include "ui/pages/frames_page.h"

#include "app/command_boundary.h"

#include "app/picture_import.h"
#include "app/preview_player.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/job_runner.h"
#include "ui/tool/operations_menu.h"
#include "ui/widgets/frame_list_model.h"
#include "ui/widgets/frame_list_view.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace quillaby::ui {

namespace {

// Bounds in pixels for the icon side in FitGrid: a 16-pixel frame is drawn at 32 and a 256-pixel
// one at 128.
constexpr int kSmallestIcon = 32;
constexpr int kLargestIcon = 128;

// One link of a group: anchor is the href that RunLink receives, text is what is shown and read
// out.
struct Link
{
    const char* anchor;
    const char* text;
};

// The links under the list, in four groups: adding and removing, files, order, timing and
// operations.
const std::vector<std::vector<Link>> kLinkGroups = {
    {{"add", "Add frame"}, {"edit", "Edit frame"}, {"del", "Remove frame(s)"}},
    {{"import", "Import image(s)"}, {"export", "Export frame"}, {"merge", "Merge with..."}},
    {{"moveup", "Move up"}, {"movedown", "Move down"}, {"reve", "Reverse"}},
    {{"len", "Set Length"}, {"op", "Operation..."}},
};

// One label holds its group's links as rich text, one per line; number only enters the accessible
// description, and the constructor counts groups from 1.
QLabel* LinkGroup(const std::vector<Link>& links, int number)
{
    QStringList lines;
    for (const Link& link : links)
        lines << QString("<a href=\"%1\">%2</a>").arg(link.anchor, link.text);
    auto* label = new QLabel(lines.join("<br>"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // StrongFocus lets Tab reach the label, so its links can be followed from the keyboard.
    label->setFocusPolicy(Qt::StrongFocus);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Read as the links it shows; the description says which group of commands they are.
    QStringList names;
    for (const Link& link : links)
        names << link.text;
    label->setAccessibleName(names.join('\n'));
    label->setAccessibleDescription(QString("Frame commands %1").arg(number));
    return label;
}

} // namespace

// m_shown points at the shared preview from the start because the event filter installed below can
// call FitGrid on the list's first Polish, before any Rebuild.
FramesPage::FramesPage(DocumentSession& session, Prompts& prompts, ProgramOptions& options,
                       FrameEditor& editor, const PreviewPlayer& preview, QWidget* parent)
    : QWidget(parent), m_session(session), m_prompts(prompts), m_options(options), m_editor(editor),
      m_preview(preview), m_shown(&preview), m_list(new FrameListView),
      m_model(new FrameListModel(preview, this))
{
    setAccessibleName("Edit Cursor Frames");
    m_list->setModel(m_model);
    m_list->setAccessibleName("Frames");
    m_list->setAccessibleDescription("One item per animation step, with its length in jiffies");
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    SetHelpTopic(m_list, kFramesTopic);
    // A drag swap goes straight to Swap with its two rows, bypassing RunLink's loaded check and
    // its reading of the selection.
    connect(m_list, &FrameListView::swapRequested, this, &FramesPage::Swap);
    // The filter watches the list itself, so the grid is measured in the list's own font.
    m_list->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* links = new QHBoxLayout;
    int number = 1;
    // Each label is kept in m_links for linkGroups(); number gives groups 1 to 4 their
    // descriptions.
    for (const std::vector<Link>& group : kLinkGroups) {
        QLabel* label = LinkGroup(group, number++);
        connect(label, &QLabel::linkActivated, this, &FramesPage::RunLink);
        links->addWidget(label, 1);
        m_links << label;
    }
    layout->addLayout(links);

    // Kept apart so BuildContextMenu can make it the menu's default item.
    m_edit = ListAction("Edit frame", "edit");
    m_selectAll = new QAction("Select Al&l", m_list);
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    // WidgetShortcut limits Ctrl+A to the list having focus, so it does not select frames while
    // another control has it.
    m_selectAll->setShortcutContext(Qt::WidgetShortcut);
    connect(m_selectAll, &QAction::triggered, m_list, &QListView::selectAll);
    m_list->addAction(m_selectAll);
    // Each nullptr becomes a separator. "len", "op" and "merge" have links only, and "draw" has a
    // menu item only. The actions belong to m_list, so every menu built reuses the same objects.
    m_menuActions = {m_edit,
                     ListAction("Draw frame", "draw"),
                     m_selectAll,
                     nullptr,
                     ListAction("Add frame...", "add"),
                     ListAction("Delete frame(s)", "del", QKeySequence::Delete),
                     ListAction("Reverse Frame(s)", "reve"),
                     nullptr,
                     ListAction("Move Frame Up", "moveup"),
                     ListAction("Move Frame Down", "movedown"),
                     nullptr,
                     ListAction("Import image(s)...", "import"),
                     ListAction("Export frame as...", "export")};

    // A double-click runs the same edit command as the link, on the selection RunLink reads.
    connect(m_list, &QListView::doubleClicked, this, [this] { RunLink("edit"); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = BuildContextMenu();
        menu->exec(m_list->viewport()->mapToGlobal(pos));
        // A fresh menu is built for each popup; deleting it later leaves the actions, which m_list
        // owns.
        menu->deleteLater();
    });
}

FramesPage::~FramesPage() = default;

// The action runs its anchor through RunLink. Only actions with a key are added to the list, since
// a shortcut fires only for an action attached to a widget; the others exist only in the context
// menu.
QAction* FramesPage::ListAction(const char* text, const QString& anchor, const QKeySequence& key)
{
    auto* action = new QAction(text, m_list);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        m_list->addAction(action);
    }
    // anchor is captured by value because the lambda lives as long as the action.
    connect(action, &QAction::triggered, this, [this, anchor] { RunLink(anchor); });
    return action;
}

// Each call makes a new menu parented to the page; the caller deletes it.
QMenu* FramesPage::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setAccessibleName("Frame commands");
    for (QAction* action : m_menuActions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    menu->setDefaultAction(m_edit);
    return menu;
}

// The old selection is read before the model changes, so it still names rows of the old list.
void FramesPage::Rebuild()
{
    const StepSelection before = Selection();
    std::unique_ptr<PreviewPlayer> chosen;
    // A private player is built only when the preview shows images other than the chosen size;
    // otherwise the list reuses the preview's pictures and decodes nothing.
    if (m_session.Loaded() && !m_session.PreviewShowsChosenImages()) {
        chosen = std::make_unique<PreviewPlayer>();
        // Each frame contributes the session's chosen image, drawn on white.
        chosen->Build(m_session.Document(), PreviewPlayer::Pictures::OnWhite,
                      [this](const TKExIconCursor& frame) { return m_session.ChosenImage(frame); });
    }
    // The list lets go of the pictures it showed before they go.
    m_model->Reset(chosen ? *chosen : m_preview);
    m_chosen = std::move(chosen);
    // m_shown follows the player the model now shows, so FitGrid measures the same pictures the
    // items display.
    m_shown = m_chosen ? m_chosen.get() : &m_preview;
    FitGrid();
    Select(RestoredSelection(before, m_model->rowCount()));
}

void FramesPage::FitGrid()
{
    // The first step's larger side stands for every picture; an empty player gets the smallest
    // icon.
    const int side = m_shown->Empty() ? kSmallestIcon
                                      : std::max(m_shown->StepPicture(0).Width(),
                                                 m_shown->StepPicture(0).Height());
    const int icon = std::clamp(side, kSmallestIcon, kLargestIcon);
    // Measured in the list's own font, which a desktop theme may set apart from the page's, and
    // again whenever that font or the style changes: a grid measured before the list was
    // polished cut the captions short.
    const QFontMetrics metrics = m_list->fontMetrics();
    // The digit with the largest advance: a string of it is at least as wide as any number with
    // that many digits, even in a proportional font.
    QChar widestDigit = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    double longest = 0;
    for (const double length : m_shown->FrameLengths())
        longest = std::max(longest, length);
    // Lengths of up to five digits fit without a new grid; longer ones widen it.
    const int lengthDigits =
        std::max<int>(5, static_cast<int>(QString::number(std::llround(longest)).size()));
    const int stepDigits = static_cast<int>(QString::number(m_shown->StepCount()).size());
    // chopped(1) removes the single digit each sample line ends with, so the caption's fixed text
    // is measured with the worst-case digits appended.
    const QStringList lines = FrameListModel::Caption(0, 0).split('\n'); // "Frame 1", "Length: 0"
    const int text = std::max(
        metrics.horizontalAdvance(lines[0].chopped(1) + QString(stepDigits, widestDigit)),
        metrics.horizontalAdvance(lines[1].chopped(1) + QString(lengthDigits, widestDigit)));
    // The item delegate keeps a margin on either side of the text.
    const int margin =
        m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
    // Example: icon 64, text 90, margin 3 and font height 15 give a cell of max(64, 96) + 16 = 112
    // by 64 + 30 + 16 = 110.
    const QSize grid(std::max(icon, text + 2 * margin) + 16, icon + 2 * metrics.height() + 16);
    m_list->setIconSize(QSize(icon, icon));
    // The grid is set only when it differs, so repeated font, style and polish events leave an
    // unchanged grid alone.
    if (m_list->gridSize() != grid)
        m_list->setGridSize(grid);
}

// Polish covers the list's first show. Returning the base result lets the list still handle the
// event.
bool FramesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list &&
        (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
         event->type() == QEvent::Polish))
        FitGrid();
    return QWidget::eventFilter(watched, event);
}

// Every selected range is expanded into its rows. Without a selection model the result is empty.
StepSelection FramesPage::Selection() const
{
    StepSelection steps;
    if (!m_list->selectionModel())
        return steps;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            steps.insert(steps.end(), row);
    return steps;
}

// Example: steps {2, 3, 4, 7} become the ranges 2–4 and 7–7.
void FramesPage::Select(const StepSelection& steps)
{
    QItemSelection selection;
    const int rows = m_model->rowCount();
    // Runs of neighbouring steps become one range each: selecting all 5000 is one range.
    for (auto it = steps.begin(); it != steps.end();) {
        const int first = *it;
        int last = first;
        while (++it != steps.end() && *it == last + 1)
            ++last;
        // A run reaching past the rows is dropped whole; with 5 rows, a run 3–6 is skipped.
        if (first >= 0 && last < rows)
            selection.select(m_model->index(first), m_model->index(last));
    }
    QItemSelectionModel* model = m_list->selectionModel();
    // ClearAndSelect replaces the old selection even when no valid run remains.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        // The first listed step becomes current and is scrolled into view; NoUpdate keeps the
        // selection just made.
        const QModelIndex first = m_model->index(*steps.begin());
        model->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_list->scrollTo(first);
    }
}

// A command that returns no selection leaves the list's selection as it is.
void FramesPage::Apply(const FrameCommandResult& result)
{
    if (result.selection)
        Select(*result.selection);
}

// Without a job runner, the whole import, questions and cutting, runs at once through
// ImportImages.
void FramesPage::ImportPictures()
{
    if (!m_jobs) {
        Apply(ImportImages(m_session, m_prompts));
        return;
    }
    // The questions now; the cutting, which for a long animation takes a while, as a job.
    auto imports = std::make_shared<PictureImports>(AskPictureImports(m_session, m_prompts));
    // With nothing to cut, no job is started.
    if (imports->Empty())
        return;
    m_jobs->Start<std::shared_ptr<ImportedFrames>>(
        [imports](const ProgressFn& progress) {
            return std::make_shared<ImportedFrames>(imports->Cut(progress));
        },
        [this](std::shared_ptr<ImportedFrames> made) {
            // The finished frames are handed to the session, and the session adopts them.
            AdoptPictureImports(m_session, std::move(*made));
        });
}

void FramesPage::Swap(int from, int to)
{
    // Runs inside RunCommand, as every link command does.
    RunCommand(m_prompts, [&] { SwapFrames(m_session, from, to); });
}

void FramesPage::RunLink(const QString& anchor)
{
    // With no document loaded, links, menu items and keys do nothing.
    if (!m_session.Loaded())
        return;
    // The selection is read once, before the command runs, so the command sees the rows that were
    // selected when it was invoked.
    const StepSelection selection = Selection();
    RunCommand(m_prompts, [&] { Run(anchor, selection); });
}

// Anchors that match no branch fall through and do nothing. "import" and "export" skip Apply, so
// they change no selection here.
void FramesPage::Run(const QString& anchor, const StepSelection& selection)
{
    if (anchor == "add")
        Apply(AddFrames(m_session, m_prompts, m_editor));
    else if (anchor == "edit")
        Apply(EditFrames(m_session, m_prompts, m_options, selection));
    else if (anchor == "draw")
        Apply(DrawFrames(m_session, m_prompts, m_options, selection));
    else if (anchor == "del")
        Apply(RemoveFrames(m_session, m_prompts, selection));
    else if (anchor == "import")
        ImportPictures();
    else if (anchor == "export")
        ExportFrame(m_session, m_prompts, m_editor, selection);
    else if (anchor == "merge")
        Apply(MergeWith(m_session, m_prompts));
    else if (anchor == "moveup" || anchor == "movedown")
        Apply(MoveFrame(m_session, selection, anchor == "moveup"));
    else if (anchor == "reve")
        Apply(ReverseFrames(m_session, selection));
    else if (anchor == "len")
        Apply(SetFrameLength(m_session, m_prompts, selection));
    else if (anchor == "op")
        Apply(RunOperationsMenu(this, QCursor::pos(), m_session, m_prompts, &m_options,
                                m_preferences, selection));
}

} // namespace quillaby::ui
