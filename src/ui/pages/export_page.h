#pragma once

#include "app/document_session.h"
#include "export/export_driver.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quillaby::ui {

class JobRunner;
class NamedColorBox;

// The ExportAnim page: a format, its options, and "Export...". The choices live in an
// ExportOptions; the page only shows them and writes the user's changes back.
class ExportPage : public QWidget
{
    Q_OBJECT
public:
    // The export runs as a job of `jobs`.
    ExportPage(DocumentSession& session, Prompts& prompts, JobRunner& jobs,
               QWidget* parent = nullptr);

    ExportOptions& options() { return m_options; }
    void SetFormat(ExportFormat format);
    void SetBackground(TColor color);
    // Entering the page applies the timing choice again (the first step's length may be new).
    void Entered();
    // Asks for the file and starts writing it; false when nothing was started. `path` skips
    // the dialog (tests).
    bool Export(const QString& path = {});

    QComboBox* formatBox() const { return m_format; }
    QCheckBox* optionBox() const { return m_check; }
    QCheckBox* optimizeBox() const { return m_optimize; }
    NamedColorBox* backgroundBox() const { return m_background; }
    QRadioButton* sameTimingButton() const { return m_same; }
    QSpinBox* jiffiesBox() const { return m_jiffies; }
    QLabel* descriptionText() const { return m_description; }
    QLineEdit* sizesEdit() const { return m_sizes; }

private:
    void Show();
    std::uint32_t FirstStepLength() const;

    DocumentSession& m_session;
    Prompts& m_prompts;
    JobRunner& m_jobs;
    ExportOptions m_options;
    bool m_showing = false;
    QComboBox* m_format;
    QLabel* m_description;
    QCheckBox* m_check;
    QCheckBox* m_optimize;
    QLabel* m_backgroundLabel;
    NamedColorBox* m_background;
    QLabel* m_timingLabel;
    QRadioButton* m_same;
    QRadioButton* m_each;
    QSpinBox* m_jiffies;
    QLabel* m_jiffiesText;
    QLabel* m_sizesLabel;
    QLineEdit* m_sizes;
};

} // namespace quillaby::ui
