// "Import image(s)" of an animation through the window: the Import Picture page offers "Import
// every frame", checked, and the frames are cut as a job with the animation's own timing.
#include "ui/main/main_window.h"

#include "test_window.h"

#include "export/export_driver.h"
#include "import/conversions.h"
#include "import/gif_reader.h"
#include "ui/main/job_runner.h"
#include "ui/pages/frames_page.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/import_picture_tab.h"

#include "../imaging/test_frames.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

// Builds a document of 32 by 32, 24-bit frames, each with its own colour through i. Frame i lasts
// firstRate + 3·i, so Animation(2, 10) gives 10 and 13, and Animation(12, 4) gives 4, 7, and so on
// up to 37.
std::unique_ptr<TKAniCur> Animation(int steps, int firstRate)
{
    auto document = std::make_unique<TKAniCur>();
    for (int i = 0; i < steps; ++i) {
        auto frame = test::MakeFrame(pf24bit, 32, 32, [i](int x, int y) -> std::optional<Color32> {
            return test::Opaque(MakeColor(i * 20, x * 8, y * 8));
        });
        frame->Rate = static_cast<std::uint32_t>(firstRate + 3 * i);
        document->AddFrame(std::move(frame));
    }
    document->Pack(0, 0);
    return document;
}

class ImportEveryFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::random_device random;
        // A random folder name keeps runs that happen at the same time apart.
        folder = fs::temp_directory_path() / ("quillaby-every-" + std::to_string(random()));
        fs::create_directories(folder);
        const std::string cursor = (folder / "two.ani").string();
        Animation(2, 10)->SaveToFile(cursor);
        ExportOptions gif;
        gif.path = (folder / "twelve.gif").string();
        // The twelve-frame animation is exported as a GIF, and the test stops if the export
        // returns nothing.
        ASSERT_FALSE(ExportAnimation(*Animation(12, 4), gif).empty());
        // The file dialog's answer is the GIF path.
        parts.prompts.chosenFiles = std::vector<std::string>{gif.path};
        // What the page offers, then OK or the change the test asks for; any message box is a
        // failure, closed so nothing hangs.
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<FrameToolDialog*>(modal)) {
                QCheckBox* every = dialog->importTab()->everyFrameBox();
                // isVisibleTo judges the box's visibility against the dialog, whether or not the
                // dialog is on screen yet.
                offered = every->isVisibleTo(dialog) && every->isChecked();
                if (!keepEveryFrame)
                    every->click();
                // Accepting here makes the dialog's exec return and lets the import go on.
                dialog->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages.push_back(box->text().toStdString());
                box->reject();
            }
        });
        answerer.start(10);
        window.show();
        ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(cursor)));
    }
    void TearDown() override { fs::remove_all(folder); }

    void Import()
    {
        window.framesPage()->RunLink("import");
        // The frames are cut as a background job, so the test waits up to 60 s for the job runner
        // to go idle.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window.jobs().Busy(); }, 60000));
    }

    fs::path folder;
    TestWindow parts;
    MainWindow& window = parts.window;
    QTimer answerer;
    bool offered = false;
    bool keepEveryFrame = true;
    std::vector<std::string> messages;
};

TEST_F(ImportEveryFrameTest, A12FrameGifAdds12FramesWithTheGifsDelays)
{
    Import();
    EXPECT_TRUE(offered) << "\"Import every frame\" is shown and checked for an animation";
    // The message text is only built when the check fails, and then messages is non-empty, so
    // calling front() is valid.
    EXPECT_TRUE(messages.empty()) << messages.front();
    const GifAnimation gif = LoadGifFile((folder / "twelve.gif").string());
    ASSERT_EQ(gif.frames.size(), 12u);
    const TKAniCur& document = window.session().Document();
    // The two steps of two.ani stay first, and the twelve GIF frames follow them.
    ASSERT_EQ(document.StepCount(), 2 + 12);
    // Each expected rate comes from the delay read back out of the written GIF, converted with
    // GifDelayToJiffies, not from the rates the animation was built with.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(document.StepRate(2 + i),
                  GifDelayToJiffies(gif.frames[static_cast<std::size_t>(i)].delay))
            << "frame " << i;
    // The whole import is a single undo step.
    EXPECT_EQ(window.undoAction()->text(), "&Undo Import images");
}

TEST_F(ImportEveryFrameTest, UncheckedItAddsTheShownFrameAsBefore)
{
    keepEveryFrame = false;
    Import();
    EXPECT_TRUE(offered);
    EXPECT_EQ(window.session().Document().StepCount(), 2 + 1);
    // With the box unchecked only one step is added, and its rate is 10.
    EXPECT_EQ(window.session().Document().StepRate(2), 10u);
}

} // namespace
} // namespace quillaby::ui
