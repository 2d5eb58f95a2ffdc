/*
 * Opens one input and prints a JSON object describing it to standard output. The object holds the
 * texts, counts, step 0's frame size and pixel format, hotspot, header fields, the rate and
 * sequence arrays, each step's rate and frame index, the image sizes each frame held when loaded,
 * the document's sizes, and the warnings from opening. ordered_json keeps the keys in the order
 * they are assigned.
 */
#include "app/load_warnings.h"
#include "cli/commands.h"
#include "cli/text_encoding.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace quillaby::cli {

// Prints the document as JSON; the size and format are those of step 0's frame.
int RunInfo(const Invocation& invocation)
{
    const InputFile input(invocation.files[0]);
    CliSession cli("Reading");
    cli.Open(input);
    const TKAniCur& document = cli.session.Document();

    // When the document has no frames or no steps, width, height and format stay 0, and
    // bits_per_pixel is BitsPerPixel(0).
    int width = 0, height = 0, format = 0;
    const int steps = document.StepCount();
    if (document.FrameCount() > 0 && steps > 0) {
        const TKExIcon& first = document.StepFrame(0);
        width = first.GetWidth();
        height = first.GetHeight();
        format = first.GetPixelFormat();
    }
    // Step rates and frame indexes are kept as int64 vectors so they serialise as JSON number
    // arrays.
    std::vector<std::int64_t> stepRates, stepFrames;
    for (int s = 0; s < steps; ++s) {
        stepRates.push_back(document.StepRate(s));
        stepFrames.push_back(document.StepFrameIndex(s));
    }
    nlohmann::ordered_json frameSizes = nlohmann::ordered_json::array();
    // Each frame entry in the load report becomes an array of "WxH" strings, one per image it
    // held.
    for (const auto& frame : document.LoadReport.FrameSizes) {
        nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
        for (const ImageSize& size : frame)
            sizes.push_back(SizeText(size));
        frameSizes.push_back(std::move(sizes));
    }

    nlohmann::ordered_json info;
    info["title"] = TextToUtf8(document.Title);
    info["author"] = TextToUtf8(document.Author);
    info["steps"] = steps;
    info["frames"] = document.FrameCount();
    info["width"] = width;
    info["height"] = height;
    info["pixel_format"] = format;
    info["bits_per_pixel"] = BitsPerPixel(format);
    // The hotspot is a two-element array, [x, y].
    info["hotspot"] = {document.HotspotX(), document.HotspotY()};
    info["display_rate"] = document.Header.DisplayRate;
    info["flags"] = document.Header.Flags;
    info["rates"] = std::vector<std::int64_t>(document.Rates.begin(), document.Rates.end());
    info["sequence"] =
        std::vector<std::int64_t>(document.Sequence.begin(), document.Sequence.end());
    info["step_rates"] = stepRates;
    info["step_frames"] = stepFrames;
    info["frame_sizes"] = std::move(frameSizes);
    nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
    for (const ImageSize& size : document.Sizes())
        sizes.push_back(SizeText(size));
    info["sizes"] = std::move(sizes);
    info["warnings"] = cli.session.OpenWarnings();
    // A warning may quote bytes of the file; they must not make the whole answer unreadable.
    std::printf("%s\n", info.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return 0;
}

} // namespace quillaby::cli
