// Long work in the window: a 3000-frame conversion and export run as jobs while the window keeps
// painting and answering, and Cancel half-way leaves the document, its history and the folder
// as they were. The click latency is printed, not judged: timing belongs to the benchmarks.
#include "ui/main/main_window.h"

#include "test_window.h"

#include "export/export_driver.h"
#include "ui/main/job_runner.h"
#include "ui/pages/export_page.h"
#include "ui/pages/frames_page.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/widgets/preview_widget.h"

#include "../imaging/test_frames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

// The number of frames built for each run, the maximum the progress bar must reach before
// CancelHalfWay trusts it, and, halved to 1500, the step at which Cancel is pressed.
constexpr int kSteps = 3000;

// Frames that differ, each shown two jiffies, so the preview repaints about 30 times a
// second while the work runs.
std::unique_ptr<TKAniCur> LongAnimation(int steps)
{
    auto document = std::make_unique<TKAniCur>();
    for (int i = 0; i < steps; ++i) {
        // A pixel is left empty where (x + y + i) % 5 == 0, so the holes move one place each
        // frame. Red runs (i * 7) % 256, for example 7 at frame 1 and 3 at frame 37 (259 % 256),
        // so consecutive frames always differ and the preview must repaint.
        auto frame = test::MakeFrame(pf24bit, 32, 32, [i](int x, int y) -> std::optional<Color32> {
            if ((x + y + i) % 5 == 0)
                return std::nullopt;
            return test::Opaque(MakeColor((i * 7) % 256, x * 8, y * 8));
        });
        frame->Rate = 2;
        document->AddFrame(std::move(frame));
    }
    document->Pack(0, 0);
    return document;
}

// Watches the window while a job runs: paints of the preview, and how long a click posted on it
// waits before the preview receives it.
class Watcher : public QObject
{
public:
    // The filter on the preview sees its paints and presses before the preview handles them. Every
    // 40 ms a left press at (5, 5) is posted to the queue. The one m_posted clock is restarted
    // just before each post, so each latency is measured from the most recent post.
    explicit Watcher(QWidget* preview) : m_preview(preview)
    {
        preview->installEventFilter(this);
        m_clicks.setInterval(40);
        connect(&m_clicks, &QTimer::timeout, this, [this] {
            m_posted.start();
            QCoreApplication::postEvent(
                m_preview, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        });
        m_clicks.start();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Paints are counted by event type only, whatever region they cover.
        if (event->type() == QEvent::Paint)
            ++paints;
        // An invalid clock means no click has been posted yet, so a press arriving before the
        // first timeout is not recorded.
        if (event->type() == QEvent::MouseButtonPress && m_posted.isValid())
            latencies.push_back(m_posted.elapsed());
        // Returning false lets every event reach the preview, so watching does not change what the
        // window does.
        return false;
    }
    qint64 Worst() const
    {
        // -1 when no click arrived. Report asserts the list is non-empty before it judges this
        // value.
        return latencies.empty() ? -1 : *std::max_element(latencies.begin(), latencies.end());
    }

    int paints = 0;
    std::vector<qint64> latencies;

private:
    QWidget* m_preview;
    QTimer m_clicks;
    QElapsedTimer m_posted;
};

class LongWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        // A random suffix gives each run its own folder under the temporary directory, and
        // TearDown removes it with everything written into it.
        folder = fs::temp_directory_path() / ("quillaby-long-" + std::to_string(random()));
        fs::create_directories(folder);
        // The document is written twice: as long.ani to open, and exported as long.gif, the
        // 3000-frame input that the conversion and import tests read.
        const auto document = LongAnimation(kSteps);
        document->SaveToFile((folder / "long.ani").string());
        ExportOptions gif;
        gif.path = (folder / "long.gif").string();
        ASSERT_FALSE(ExportAnimation(*document, gif).empty());

        // OK on the Import Picture tab; any message box is a failure, closed so nothing hangs.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<FrameToolDialog*>(modal)) {
                dialog->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The text is kept so that a failing expectation can print the first message.
                messages.push_back(box->text().toStdString());
                box->reject();
            }
        });
        answerer.start(10);
        // Only a shown window paints, and Watcher counts those paints.
        window.show();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Takes the first progress bar in the status bar. CancelHalfWay assumes it exists.
    QProgressBar* Gauge() const { return window.statusBar()->findChild<QProgressBar*>(); }
    QPushButton* CancelButton() const
    {
        // The button is found by its text, not by a handle. The result is nullptr when no such
        // button exists, and callers dereference it without checking.
        for (auto* button : window.statusBar()->findChildren<QPushButton*>())
            if (button->text() == "Cancel")
                return button;
        return nullptr;
    }
    // Waits until the running job has passed half of its steps, then presses Cancel.
    void CancelHalfWay()
    {
        // Requiring maximum == kSteps stops a bar still holding an earlier or different range from
        // passing the check. The wait is at most two minutes.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return Gauge()->maximum() == kSteps && Gauge()->value() >= kSteps / 2; },
            120000));
        // If the job is already idle here, pressing Cancel would test nothing, so this is reported
        // rather than asserted.
        EXPECT_TRUE(window.jobs().Busy()) << "the work finished before half-way was seen";
        ASSERT_TRUE(CancelButton()->isVisible());
        EXPECT_FALSE(window.exportPage()->isEnabled()) << "commands are off while work runs";
        QTest::mouseClick(CancelButton(), Qt::LeftButton);
        // Cancelling is given 30 seconds to stop the job. After that the Cancel button must hide
        // and the commands come back.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 30000));
        EXPECT_FALSE(CancelButton()->isVisible());
        EXPECT_TRUE(window.exportPage()->isEnabled());
    }
    void Report(const char* what, const Watcher& watcher) const
    {
        // The counts are printed for whoever reads the log. Only a click that waited two seconds
        // or more fails.
        std::printf("[ figures  ] %s: %d preview paints, %zu clicks, worst answer %lld ms\n", what,
                    watcher.paints, watcher.latencies.size(),
                    static_cast<long long>(watcher.Worst()));
        EXPECT_GT(watcher.paints, 0) << "the preview kept painting";
        ASSERT_FALSE(watcher.latencies.empty());
        EXPECT_LT(watcher.Worst(), 2000) << "a click waits for the work";
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        // Names are sorted so the comparison does not depend on the order the directory lists them
        // in.
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    // parts must stay declared before window, since the reference is bound to parts.window during
    // member initialisation.
    TestWindow parts;
    MainWindow& window = parts.window;
    // Polled every 10 ms to answer whatever dialog a job or command opens.
    QTimer answerer;
    std::vector<std::string> messages;
};

TEST_F(LongWorkTest, ACancelledConversionKeepsTheDocumentAndItsHistory)
{
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString((folder / "long.ani").string())));
    // The title edit marks the document modified and adds history. That is the state a cancelled
    // conversion must leave untouched.
    EditingCopy edited = window.session().editing;
    edited.title = "kept";
    window.session().EditProperties(edited);
    // Opening the GIF over a modified document asks about unsaved changes. Discard lets the open
    // go ahead without a real dialog.
    parts.prompts.saveChangesAnswer = SaveChangesAnswer::Discard;
    const std::vector<std::uint8_t> bytes = window.session().DocumentBytes();
    const std::size_t undo = window.session().UndoCount();

    Watcher watcher(window.preview());
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString((folder / "long.gif").string())));
    CancelHalfWay();
    Report("conversion", watcher);

    EXPECT_EQ(window.session().DocumentBytes(), bytes);
    EXPECT_EQ(window.session().UndoCount(), undo);
    EXPECT_EQ(window.session().editing.title, "kept");
    // The document stays modified because the cancelled open never replaced it.
    EXPECT_TRUE(window.session().Modified());
    EXPECT_EQ(Files(), (std::vector<std::string>{"long.ani", "long.gif"}));
    // The streamed message is only evaluated when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The same conversion left to finish is one undo step.
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString((folder / "long.gif").string())));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 120000));
    EXPECT_EQ(window.session().Document().StepCount(), kSteps);
    // A finished conversion adds exactly one step on top of the earlier history.
    EXPECT_EQ(window.session().UndoCount(), undo + 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LongWorkTest, ACancelledImportOfEveryFrameKeepsTheDocumentAndItsHistory)
{
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString((folder / "long.ani").string())));
    const std::vector<std::uint8_t> bytes = window.session().DocumentBytes();
    // The file dialog that the import link opens returns this one GIF.
    parts.prompts.chosenFiles = std::vector<std::string>{(folder / "long.gif").string()};

    window.framesPage()->RunLink("import");
    CancelHalfWay();
    EXPECT_EQ(window.session().DocumentBytes(), bytes);
    // Zero because the document was just opened and the cancelled import added nothing.
    EXPECT_EQ(window.session().UndoCount(), 0u);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(LongWorkTest, ACancelledExportLeavesNoFile)
{
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString((folder / "long.ani").string())));
    const std::vector<std::uint8_t> bytes = window.session().DocumentBytes();

    for (const auto& [format, name] : {std::pair{ExportFormat::AnimatedGif, "out.gif"},
                                       {ExportFormat::Disassembly, "out.qbd"}}) {
        // A fresh Watcher for each format keeps the printed figures separate per export.
        SCOPED_TRACE(name);
        window.exportPage()->SetFormat(format);
        Watcher watcher(window.preview());
        ASSERT_TRUE(window.exportPage()->Export(QString::fromStdString((folder / name).string())));
        // A second export while the first runs is refused, and "b" must not appear in the folder
        // either.
        EXPECT_FALSE(window.exportPage()->Export(QString::fromStdString((folder / "b").string())))
            << "one job at a time";
        CancelHalfWay();
        Report(name, watcher);
        // Neither out.gif, out.qbd nor b is left behind after the cancel.
        EXPECT_EQ(Files(), (std::vector<std::string>{"long.ani", "long.gif"}));
    }
    EXPECT_EQ(window.session().DocumentBytes(), bytes);
    EXPECT_EQ(window.session().UndoCount(), 0u);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
} // namespace quillaby::ui
