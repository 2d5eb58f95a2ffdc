// Long work as a job: results and errors come back to the owner, and a cancel stops the work at
// its next step with nothing it was writing left behind.
#include "app/job.h"

#include "export/export_driver.h"
#include "platform/errors.h"

#include "../imaging/test_frames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

TEST(Job, TheResultAndTheErrorComeBackToTheOwner)
{
    ResultJob<int> sum([](const ProgressFn& progress) {
        int total = 0;
        for (int i = 1; i <= 4; ++i) {
            progress(i, 4);
            total += i;
        }
        return total;
    });
    EXPECT_EQ(sum.Take(), 10);
    EXPECT_EQ(sum.job().CurrentProgress().done, 4);

    // The error's own type crosses the thread, so the owner can tell a cancel from a failure.
    Job failing([](const ProgressFn&) { throw FileError("disk full"); });
    EXPECT_THROW(failing.Finish(), FileError);
}

TEST(Job, ACancelStopsTheWorkAtItsNextStep)
{
    std::atomic<int> steps{0};
    Job job([&steps](const ProgressFn& progress) {
        for (int i = 0;; ++i) { // stops only through its progress
            progress(i, 1000000);
            ++steps;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    while (steps < 3)
        std::this_thread::yield();
    job.Cancel();
    EXPECT_THROW(job.Finish(), Cancelled);
    // The end of work is still reported from cleanup paths without raising.
    CancelFlag flag;
    flag.Request();
    EXPECT_NO_THROW(CancellableProgress(flag)(0, 0));
    EXPECT_THROW(CancellableProgress(flag)(1, 2), Cancelled);
}

// Every export format, cancelled half-way, over an existing file and into a new one.
TEST(Job, ACancelledExportLeavesNoFileAndNoTemporary)
{
    std::random_device random;
    const fs::path folder =
        fs::temp_directory_path() / ("quillaby-job-" + std::to_string(random()));
    fs::create_directories(folder);
    std::vector<std::unique_ptr<TKExIcon>> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(test::MakeFrame(pf24bit, 16, 16, [i](int x, int) {
            return x < 2 + 2 * i ? std::optional(test::Opaque(MakeColor(40 * i, 90, 200)))
                                 : std::nullopt;
        }));
    const auto document = test::DocumentOf(std::move(frames));

    const std::pair<ExportFormat, const char*> formats[] = {
        {ExportFormat::AnimatedGif, "out.gif"}, {ExportFormat::FlashSwf, "out.swf"},
        {ExportFormat::AviClip, "out.avi"},     {ExportFormat::BitmapStrip, "out.bmp"},
        {ExportFormat::Disassembly, "out.qbd"}, {ExportFormat::Xcursor, "out"}};
    for (const bool existing : {false, true}) {
        for (const auto& [format, name] : formats) {
            SCOPED_TRACE(std::string(name) + (existing ? " over a file" : ""));
            ExportOptions options;
            options.format = format;
            options.path = (folder / name).string();
            if (existing)
                std::ofstream(options.path) << "kept";
            CancelFlag flag;
            const ProgressFn progress = CancellableProgress(flag, [&flag](int done, int total) {
                if (done * 2 >= total)
                    flag.Request();
            });
            EXPECT_THROW(ExportAnimation(*document, options, progress), Cancelled);
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(folder))
                left.push_back(entry.path().filename().string());
            EXPECT_EQ(left, existing ? std::vector<std::string>{name} : std::vector<std::string>{});
            if (existing) {
                std::ifstream in(options.path);
                std::stringstream kept;
                kept << in.rdbuf();
                EXPECT_EQ(kept.str(), "kept");
                fs::remove(options.path);
            }
        }
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace quillaby
