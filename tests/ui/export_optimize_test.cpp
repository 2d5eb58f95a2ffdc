// The export page's "Optimise file size" check box: off unless chosen, GIF only, and when on the
// page writes the optimised encoding.
#include "ui/main/main_window.h"

#include "export/export_driver.h"
#include "support/temporary_folder.h"
#include "test_window.h"
#include "ui/main/job_runner.h"
#include "ui/pages/export_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

// Reads a whole file into a string for byte-by-byte comparison; a file that cannot be opened gives
// an empty string.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ExportPageOptimize, TheBoxStartsOffAndWhenOnWritesTheOptimisedGif)
{
    const fs::path cursor = fs::path(QUILLABY_CORPUS_DIR) / "ani" / "woodpig-busy.ani";
    // The test needs a real cursor from the shared corpus and skips when it is absent.
    if (!fs::exists(cursor))
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    TestWindow windowParts;
    MainWindow& window = windowParts.window;
    ASSERT_TRUE(window.OpenExistingFile(QString::fromStdString(cursor.string())));
    window.ShowPage(kExportPage);
    ExportPage* page = window.exportPage();
    QCheckBox* box = page->optimizeBox();
    // The check box is visible for the default export format and starts unchecked.
    EXPECT_FALSE(box->isHidden());
    EXPECT_FALSE(box->isChecked());

    const test::TemporaryFolder temporary;
    const fs::path& folder = temporary.Path();
    // Exports run as jobs, so each export is waited on for up to 60 s until the job runner is
    // idle.
    const auto finished = [&window] {
        return QTest::qWaitFor([&window] { return !window.jobs().Busy(); }, 60000);
    };
    ASSERT_TRUE(page->Export(QString::fromStdString((folder / "plain.gif").string())));
    ASSERT_TRUE(finished());
    box->setChecked(true);
    ASSERT_TRUE(page->Export(QString::fromStdString((folder / "optimized.gif").string())));
    ASSERT_TRUE(finished());

    // The same document through the export driver, plain and optimised.
    for (const bool optimize : {false, true}) {
        ExportOptions options;
        options.optimizeGif = optimize;
        options.path = (folder / (optimize ? "driver-optimized.gif" : "driver-plain.gif")).string();
        ExportAnimation(window.session().Document(), options);
    }
    EXPECT_EQ(Bytes(folder / "plain.gif"), Bytes(folder / "driver-plain.gif"));
    EXPECT_EQ(Bytes(folder / "optimized.gif"), Bytes(folder / "driver-optimized.gif"));
    // The optimised GIF must also be smaller than the plain one.
    EXPECT_LT(fs::file_size(folder / "optimized.gif"), fs::file_size(folder / "plain.gif"));

    // The combo index is taken from the format's enum value; choosing AVI hides the GIF-only box.
    page->formatBox()->setCurrentIndex(static_cast<int>(ExportFormat::AviClip));
    EXPECT_TRUE(box->isHidden());
}

} // namespace
} // namespace quillaby::ui
