/*
 * The export page edits an ExportOptions that the page owns. Each control's handler writes the
 * user's change into m_options, often through ChangeExportFormat or SetSameTiming, then calls
 * Show. Show redraws every control from m_options and from the view ExportViewOf derives from it.
 * m_showing is set during Show so that setting the controls does not feed back into the options.
 * Export checks the Xcursor sizes, gets a path, and starts the write as a JobRunner job whose
 * result text goes to the status line.
 */
#include "ui/pages/export_page.h"

#include "app/document_jobs.h"
#include "app/export_page.h"
#include "export/xcursor_writer.h"
#include "ui/dialogs/help_viewer.h"
#include "ui/main/job_runner.h"
#include "ui/qt_prompts.h"
#include "ui/widgets/named_color_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// Short helper that turns a std::string, taken as UTF-8, into a QString.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

ExportPage::ExportPage(DocumentSession& session, Prompts& prompts, JobRunner& jobs, QWidget* parent)
    : QWidget(parent), m_session(session), m_prompts(prompts), m_jobs(jobs)
{
    setAccessibleName("Export to Another Format");
    SetHelpTopic(this, kExportTopic);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // At the window's smallest width the timing row does not fit beside its label: it goes
    // under it rather than losing the end of its caption.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_format = new QComboBox;
    m_format->setAccessibleName("Export format");
    // The combo's row index is cast to ExportFormat and back, so kExportFormats must list the
    // formats in the enum's order.
    for (const char* name : quillaby::texts::kExportFormats)
        m_format->addItem(name);
    auto* formatLabel = new QLabel("&Format:");
    formatLabel->setBuddy(m_format);
    form->addRow(formatLabel, m_format);
    m_description = new QLabel;
    m_description->setWordWrap(true);
    // Rows with an empty label put the description and the check boxes in the field column.
    form->addRow(QString(), m_description);

    // A single check box serves two fields. For BitmapStrip it is the vertical option, for every
    // other format the nonTransparent one; Show gives it the matching caption.
    m_check = new QCheckBox;
    form->addRow(QString(), m_check);
    m_optimize = new QCheckBox("Optimise file size");
    m_optimize->setAccessibleName("Optimise file size");
    form->addRow(QString(), m_optimize);

    m_background = new NamedColorBox("Background Color");
    m_background->dialogTitle = quillaby::texts::kBackgroundDialogTitle;
    SetHelpTopic(m_background, kStartingTopic);
    m_backgroundLabel = new QLabel("&Background Color:");
    m_backgroundLabel->setBuddy(m_background);
    form->addRow(m_backgroundLabel, m_background);

    m_sizes = new QLineEdit;
    m_sizes->setAccessibleName("X cursor sizes");
    m_sizes->setPlaceholderText("the frame's own size");
    m_sizes->setToolTip("Nominal sizes to write, such as 24,32,48");
    m_sizesLabel = new QLabel("Si&zes:");
    m_sizesLabel->setBuddy(m_sizes);
    form->addRow(m_sizesLabel, m_sizes);

    m_timingLabel = new QLabel("Animation Timing:");
    m_same = new QRadioButton("Use the same timing for all frames:");
    m_each = new QRadioButton;
    m_jiffies = new QSpinBox;
    m_jiffies->setRange(-100000, 100000);
    m_jiffies->setAccessibleName("Common timing in jiffies");
    m_jiffiesText = new QLabel("jiffies");
    // The caption is never cut short: the spin box moves aside instead.
    m_same->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* sameRow = new QHBoxLayout;
    sameRow->addWidget(m_same);
    sameRow->addWidget(m_jiffies);
    sameRow->addWidget(m_jiffiesText);
    sameRow->addStretch();
    // The two choices stay one block, so they wrap under their label together.
    auto* timing = new QVBoxLayout;
    timing->addLayout(sameRow);
    timing->addWidget(m_each);
    form->addRow(m_timingLabel, timing);
    layout->addLayout(form);

    auto* exportButton = new QPushButton("&Export...");
    exportButton->setAccessibleName("Export");
    layout->addWidget(exportButton, 0, Qt::AlignLeft);
    layout->addStretch();

    // Returns early during Show, and for index -1, which the combo reports when it has no current
    // item. Show then refreshes the controls that depend on the format.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_showing || index < 0)
            return;
        ChangeExportFormat(m_options, static_cast<ExportFormat>(index));
        Show();
    });
    // The field that is written depends on the current format, the same mapping Show uses to check
    // the box.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        (m_options.format == ExportFormat::BitmapStrip ? m_options.vertical
                                                       : m_options.nonTransparent) = on;
        Show();
    });
    // This handler and the jiffies one only store their value; neither calls Show.
    connect(m_optimize, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_showing)
            m_options.optimizeGif = on;
    });
    // m_each has no handler of its own. The two radio buttons share a parent, so they are
    // auto-exclusive: checking m_each unchecks m_same, and its toggled(false) lands here. The
    // first step's length is passed along for the timing choice.
    connect(m_same, &QRadioButton::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        SetSameTiming(m_options, on, FirstStepLength());
        Show();
    });
    connect(m_jiffies, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_showing)
            m_options.sameTimingJiffies = value;
    });
    connect(m_background, &NamedColorBox::colorChanged, this, &ExportPage::SetBackground);
    connect(exportButton, &QPushButton::clicked, this, [this] { Export(); });
    // Show then sets both buttons again from m_options.sameTiming.
    m_each->setChecked(true);
    Show();
}

std::uint32_t ExportPage::FirstStepLength() const
{
    // Gives 0 for a document with no steps, so StepRate is never asked for step 0 of an empty
    // document.
    return m_session.Document().StepCount() > 0 ? m_session.Document().StepRate(0) : 0;
}

void ExportPage::SetFormat(ExportFormat format)
{
    ChangeExportFormat(m_options, format);
    Show();
}

void ExportPage::SetBackground(TColor color)
{
    m_options.background = RgbOnly(color);
    Show();
}

void ExportPage::Entered()
{
    // Re-applies the current choice, not a new one, with the first step's length as it is now.
    SetSameTiming(m_options, m_options.sameTiming, FirstStepLength());
    Show();
}

void ExportPage::Show()
{
    const ExportPageView view = ExportViewOf(m_options);
    // The flag covers the whole redraw, because setCurrentIndex, setChecked and setValue emit the
    // signals the handlers listen to. Every handler that writes the options returns early or does
    // nothing while it is set.
    m_showing = true;
    m_format->setCurrentIndex(static_cast<int>(m_options.format));
    m_description->setText(Q(view.description));
    m_check->setText(Q(view.checkCaption));
    m_check->setAccessibleName(Q(view.checkCaption));
    m_check->setVisible(view.checkVisible);
    m_check->setChecked(m_options.format == ExportFormat::BitmapStrip ? m_options.vertical
                                                                      : m_options.nonTransparent);
    m_optimize->setVisible(view.optimizeVisible);
    m_optimize->setChecked(m_options.optimizeGif);
    for (QWidget* w : {static_cast<QWidget*>(m_timingLabel), static_cast<QWidget*>(m_same),
                       static_cast<QWidget*>(m_each), static_cast<QWidget*>(m_jiffies),
                       static_cast<QWidget*>(m_jiffiesText)})
        w->setVisible(view.timingVisible);
    m_each->setText(Q(view.eachTimingCaption));
    m_each->setAccessibleName(Q(view.eachTimingCaption));
    // Both buttons are set explicitly so the pair always matches m_options.
    m_same->setChecked(m_options.sameTiming);
    m_each->setChecked(!m_options.sameTiming);
    m_jiffies->setEnabled(view.jiffiesEnabled);
    m_jiffiesText->setEnabled(view.jiffiesEnabled);
    m_jiffies->setValue(static_cast<int>(m_options.sameTimingJiffies));
    m_backgroundLabel->setEnabled(view.backgroundEnabled);
    m_background->setEnabled(view.backgroundEnabled);
    m_background->SetColor(m_options.background);
    m_sizesLabel->setVisible(view.sizesVisible);
    m_sizes->setVisible(view.sizesVisible);
    m_showing = false;
}

bool ExportPage::Export(const QString& chosenPath)
{
    // With no frames it returns false without any message.
    if (m_session.Document().FrameCount() == 0)
        return false;
    // The sizes are checked before the file is chosen, so a typing slip costs no dialog.
    if (m_options.format == ExportFormat::Xcursor &&
        !SetXcursorSizes(m_options, m_sizes->text().toStdString())) {
        m_prompts.ShowError(quillaby::texts::kXcursorSizesError);
        m_sizes->setFocus();
        m_sizes->selectAll();
        return false;
    }
    QString path = chosenPath;
    // Without a given path the save dialog asks. A cancelled dialog, or one with no selection,
    // starts nothing.
    if (path.isEmpty()) {
        const FileDialogRequest request = ExportDialogOf(m_options.format);
        QFileDialog dialog(this, Q(request.title));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QtFilter(request.filter));
        // QFileDialog appends this suffix when the typed name has none.
        dialog.setDefaultSuffix(Q(ExportExtensionOf(m_options.format)));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().front();
    }
    // The path goes only on the copy, so m_options never holds a path. Later edits on the page do
    // not reach the running job.
    ExportOptions options = m_options;
    options.path = path.toStdString();
    // The worker captures only the bytes and the options copy, both by value. It rebuilds a
    // document from the bytes with ReadDocumentForWork, so it holds no reference to m_session.
    const SharedBytes bytes = DocumentBytesForWork(m_session);
    // The return value is Start's, which says whether the job started. The job's result text is
    // shown on the status line.
    return m_jobs.Start<std::string>(
        [bytes, options](const ProgressFn& progress) {
            return ExportAnimation(*ReadDocumentForWork(bytes), options, progress);
        },
        [this](std::string done) { m_prompts.ShowStatus(done); });
}

} // namespace quillaby::ui
