#pragma once

#include "app/frame_commands.h"
#include "app/preferences.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace quillaby {
class PreviewPlayer;
}

namespace quillaby::ui {

class FrameListModel;
class JobRunner;
class FrameListView;

// The "Edit Cursor Frames" page: one item per step with its picture and length, the links under
// the list, its context menu and keys. Each command hands the list's selection to the model's
// frame command and shows the selection the command asks for; the page decides nothing else.
class FramesPage : public QWidget
{
    Q_OBJECT
public:
    // `preview` holds the pictures the preview plays; the list shows those, never decoding
    // again, unless the preview shows another size than the chosen one.
    FramesPage(DocumentSession& session, Prompts& prompts, ProgramOptions& options,
               FrameEditor& editor, const PreviewPlayer& preview, QWidget* parent = nullptr);
    ~FramesPage() override;

    // After every refresh, once the player has its new pictures: the items are made anew and
    // the first selected step is selected again (the last one when the list got shorter).
    void Rebuild();

    // Where the operation tab keeps its placement; none by default.
    void SetPreferences(Preferences* preferences) { m_preferences = preferences; }
    // Where long imports run, with the window's gauge and Cancel; without it they run at once.
    void SetJobRunner(JobRunner* jobs) { m_jobs = jobs; }

    StepSelection Selection() const;
    void Select(const StepSelection& steps);

    // A link's anchor ("add", "edit", "draw", "del", "import", "export", "merge", "moveup",
    // "movedown", "reve", "len", "op"); unknown anchors do nothing.
    void RunLink(const QString& anchor);

    FrameListView* list() const { return m_list; }
    FrameListModel* listModel() const { return m_model; }
    QList<QLabel*> linkGroups() const { return m_links; }
    // The context menu as it pops up, with "Edit frame" as its default item.
    QMenu* BuildContextMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Room for the pictures and every caption in full.
    void FitGrid();
    // A link's command inside the command boundary.
    void Run(const QString& anchor, const StepSelection& selection);
    void Apply(const FrameCommandResult& result);
    void ImportPictures();
    void Swap(int from, int to);
    QAction* ListAction(const char* text, const QString& anchor,
                        const QKeySequence& key = QKeySequence());

    DocumentSession& m_session;
    Prompts& m_prompts;
    ProgramOptions& m_options;
    Preferences* m_preferences = nullptr;
    JobRunner* m_jobs = nullptr;
    FrameEditor& m_editor;
    const PreviewPlayer& m_preview;
    // The chosen size's pictures, when the preview shows another.
    std::unique_ptr<PreviewPlayer> m_chosen;
    const PreviewPlayer* m_shown;
    FrameListView* m_list;
    FrameListModel* m_model;
    QList<QLabel*> m_links;
    QAction* m_edit = nullptr;
    QAction* m_selectAll = nullptr;
    QList<QAction*> m_menuActions;
};

} // namespace quillaby::ui
