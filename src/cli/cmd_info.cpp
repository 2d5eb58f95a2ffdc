#include "app/load_warnings.h"
#include "cli/commands.h"
#include "cli/json_writer.h"

#include <cstdio>

namespace quillaby::cli {

// Prints the document as JSON; the size and format are those of step 0's frame.
int RunInfo(const Invocation& invocation)
{
    const InputFile input(invocation.files[0]);
    CliSession cli("Reading");
    UseXcursorSize(invocation, cli.session);
    cli.Open(input);
    const TKAniCur& document = cli.session.Document();

    int width = 0, height = 0, format = 0;
    const int steps = document.StepCount();
    std::vector<std::int64_t> stepRates, stepFrames;
    if (document.FrameCount() > 0 && steps > 0) {
        const TKExIcon& first = document.StepFrame(0);
        width = first.GetWidth();
        height = first.GetHeight();
        format = first.GetPixelFormat();
    }
    for (int s = 0; s < steps; ++s) {
        stepRates.push_back(document.StepRate(s));
        stepFrames.push_back(document.StepFrameIndex(s));
    }
    const std::vector<std::int64_t> rates(document.Rates.begin(), document.Rates.end());
    const std::vector<std::int64_t> sequence(document.Sequence.begin(), document.Sequence.end());
    std::string frameSizes = "[";
    for (std::size_t f = 0; f < document.LoadReport.FrameSizes.size(); ++f) {
        std::vector<std::string> sizes;
        for (const ImageSize& size : document.LoadReport.FrameSizes[f])
            sizes.push_back(SizeText(size));
        frameSizes += (f ? ", " : "") + JsonArray(sizes);
    }
    frameSizes += "]";

    std::printf("{\n");
    std::printf("  \"title\": %s,\n", JsonString(TextToUtf8(document.Title)).c_str());
    std::printf("  \"author\": %s,\n", JsonString(TextToUtf8(document.Author)).c_str());
    std::printf("  \"steps\": %d,\n", steps);
    std::printf("  \"frames\": %d,\n", document.FrameCount());
    std::printf("  \"width\": %d,\n", width);
    std::printf("  \"height\": %d,\n", height);
    std::printf("  \"pixel_format\": %d,\n", format);
    std::printf("  \"bits_per_pixel\": %d,\n", BitsPerPixel(format));
    std::printf("  \"hotspot\": [%d, %d],\n", document.HotspotX(), document.HotspotY());
    std::printf("  \"display_rate\": %u,\n", document.Header.DisplayRate);
    std::printf("  \"flags\": %u,\n", document.Header.Flags);
    std::printf("  \"rates\": %s,\n", JsonArray(rates).c_str());
    std::printf("  \"sequence\": %s,\n", JsonArray(sequence).c_str());
    std::printf("  \"step_rates\": %s,\n", JsonArray(stepRates).c_str());
    std::printf("  \"step_frames\": %s,\n", JsonArray(stepFrames).c_str());
    std::printf("  \"frame_sizes\": %s,\n", frameSizes.c_str());
    std::printf("  \"warnings\": %s\n", JsonArray(cli.session.OpenWarnings()).c_str());
    std::printf("}\n");
    return 0;
}

} // namespace quillaby::cli
