#pragma once

#include "app/theme_page.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quillaby {
class Application;
class Prompts;
} // namespace quillaby

namespace quillaby::ui {

class JobRunner;

// The Themes page: a theme's roles with their playing previews, replacing a role, and building,
// installing, applying or exporting the theme as jobs of the window. Everything it decides is
// the ThemePageModel's; the page shows the model and hands it the user's choices.
class ThemesPage : public QWidget
{
    Q_OBJECT
public:
    ThemesPage(Application& app, Prompts& prompts, JobRunner& jobs, QWidget* parent = nullptr);

    ThemePageModel& model() { return m_model; }

    // The buttons' commands; each says whether it started or changed something. Opening asks
    // for the folder unless it is given.
    bool OpenTheme(const std::string& source = {});
    // A .zip or tar archive of either kind of theme, or a scheme's .inf.
    bool OpenArchive();
    bool ReplaceWithFile();
    bool ReplaceWithDocument();
    bool Build();
    bool Install();
    bool Apply();
    bool ExportWindows();

    // One tick of the previews' timer, for the timer and for tests that drive it.
    void Tick();
    bool Playing() const { return m_timer.isActive(); }
    std::optional<std::size_t> ChosenRole() const;
    void ChooseRole(std::size_t role);
    // What the buttons may do, again: the document may have come or gone.
    void UpdateActions();

    QTableWidget* roleList() const { return m_roles; }
    QLabel* caption() const { return m_caption; }
    QLineEdit* nameEdit() const { return m_name; }
    QSpinBox* sizeBox() const { return m_size; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Fill();
    void FillRow(std::size_t role);
    void ShowPicture(std::size_t role);
    bool Run(const ThemePageModel::Work& work);
    std::optional<std::string> ChooseOutput(const char* title);

    Application& m_app;
    Prompts& m_prompts;
    JobRunner& m_jobs;
    ThemePageModel m_model;
    QTimer m_timer;
    QLabel* m_caption;
    QTableWidget* m_roles;
    QPushButton* m_replaceFile;
    QPushButton* m_replaceDocument;
    QLineEdit* m_name;
    QSpinBox* m_size;
    QPushButton* m_build;
    QPushButton* m_install;
    QPushButton* m_apply;
    QPushButton* m_export;
};

} // namespace quillaby::ui
