#include "cli/commands.h"

#include "cli/json_writer.h"
#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace quillaby::cli {
namespace {

constexpr const char* kNoFrame = "No frame was found in this animated cursor or this is not a valid one.";

std::string LowerExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A bar on stderr while long work runs, only where a person watches.
ProgressFn TerminalProgress(const char* label)
{
    if (!isatty(fileno(stderr)))
        return nullptr;
    return [label](int done, int total) {
        const int width = 30;
        const int filled = total > 0 ? done * width / total : width;
        std::fprintf(stderr, "\r%s [%s%s] %d/%d", label, std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), ' ').c_str(), done, total);
        if (done >= total)
            std::fprintf(stderr, "\n");
        std::fflush(stderr);
    };
}

std::unique_ptr<TKAniCur> OpenAnimatedCursor(const std::string& path)
{
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromFile(path);
    if (document->FrameCount() == 0)
        throw Error(kNoFrame);
    return document;
}

int Info(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        throw UsageError("info takes one file");
    TKAniCur document;
    document.LoadFromFile(args[0]);

    int width = 0, height = 0, format = 0;
    const int steps = document.StepCount();
    std::vector<std::int64_t> stepRates, stepFrames;
    if (document.FrameCount() > 0 && steps > 0) {
        TKExIcon& first = document.StepFrame(0);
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

    std::printf("{\n");
    std::printf("  \"title\": %s,\n", JsonString(Cp1252ToUtf8(document.Title)).c_str());
    std::printf("  \"author\": %s,\n", JsonString(Cp1252ToUtf8(document.Author)).c_str());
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
    std::printf("  \"step_frames\": %s\n", JsonArray(stepFrames).c_str());
    std::printf("}\n");
    return 0;
}

int Convert(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        throw UsageError("convert takes an input and an output file");
    const std::string& input = args[0];
    const std::string& output = args[1];
    if (args.size() > 2)
        throw UsageError("unknown option for convert: " + args[2]);
    if (LowerExtension(input) != ".ani")
        throw UsageError("convert reads .ani files");
    if (LowerExtension(output) != ".ani")
        throw UsageError("convert writes .ani files");

    const auto document = OpenAnimatedCursor(input);
    const auto saved = BuildSavedDocument(*document, document->Title, document->Author,
                                          document->HotspotX(), document->HotspotY(),
                                          TerminalProgress("Saving"));
    saved->SaveToFile(output);
    return 0;
}

} // namespace

const char* UsageText()
{
    return "usage:\n"
           "  quillaby-cli info FILE\n"
           "  quillaby-cli convert INPUT.ani OUTPUT.ani\n";
}

int Run(const std::vector<std::string>& args)
{
    if (args.empty())
        throw UsageError("no command given");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "info")
        return Info(rest);
    if (command == "convert")
        return Convert(rest);
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s", UsageText());
        return 0;
    }
    throw UsageError("unknown command: " + command);
}

} // namespace quillaby::cli
