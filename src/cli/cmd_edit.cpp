#include "cli/commands.h"

#include <charconv>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillaby::cli {
namespace {

bool ParseNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && at == end;
}

// Steps as typed: numbers from 0, comma-separated, ranges A-B, or "all" (an empty set: every
// step). Checked against the document when the edit is applied, since earlier edits may change
// the step count.
std::set<int> ParseSteps(const std::string& option, const std::string& text)
{
    std::set<int> steps;
    if (text == "all")
        return steps;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        int first = 0, last = 0;
        const bool ok = dash == std::string::npos
                            ? ParseNumber(item, first) && ParseNumber(item, last)
                            : ParseNumber(item.substr(0, dash), first) &&
                                  ParseNumber(item.substr(dash + 1), last);
        // Bounded so a typed range cannot ask for a set of billions.
        constexpr int kMaxStep = 1 << 20;
        if (!ok || first < 0 || last < first || last > kMaxStep)
            throw UsageError(option + " takes step numbers from 0 (such as 0,2,5-7 or all), not " +
                             text);
        for (int s = first; s <= last; ++s)
            steps.insert(s);
        start = comma + 1;
    }
    return steps;
}

using Edit = std::function<void(DocumentSession&)>;

Edit Operation(const std::string& option, FrameOperationKind kind, const std::string& value)
{
    OperationOptions options;
    options.kind = kind;
    std::string list = value;
    if (kind == FrameOperationKind::Rotate) {
        const std::size_t at = value.find('@');
        int degrees = 0;
        if (at == std::string::npos || !ParseNumber(value.substr(0, at), degrees))
            throw UsageError(option + " takes DEGREES@STEPS (such as 30@0-3), not " + value);
        options.frame.angleText = std::to_string(degrees);
        list = value.substr(at + 1);
    }
    options.steps = ParseSteps(option, list);
    return [options](DocumentSession& session) { ApplyOperation(session, options); };
}

Edit ImportPicture(const std::string& value, ResizeOption method)
{
    ImportPictureOptions options;
    options.path = value;
    options.method = method;
    const std::size_t at = value.rfind('@');
    int index = 0;
    if (at != std::string::npos && ParseNumber(value.substr(at + 1), index)) {
        options.path = value.substr(0, at);
        options.index = index;
    }
    return [options](DocumentSession& session) {
        Concerning(options.path, [&] { AppendPicture(session, options); });
    };
}

const std::pair<const char*, FrameOperationKind> kOperations[] = {
    {"--hflip", FrameOperationKind::HorizontalFlip},
    {"--vflip", FrameOperationKind::VerticalFlip},
    {"--rotate-left", FrameOperationKind::RotateLeft},
    {"--rotate-right", FrameOperationKind::RotateRight},
    {"--rotate", FrameOperationKind::Rotate},
};

} // namespace

// Applies the edits in the order given; the output is written only when all of them worked.
int RunEdit(const Invocation& invocation)
{
    // The fitting method applies to every --import, wherever it stands.
    ResizeOption method = ResizeOption::Stretch;
    if (const auto value = invocation.Value("--method"))
        method = ParseMethod(*value);
    if (!invocation.Has("--import"))
        RefuseOption(invocation, "--method", "applies only to --import");
    std::vector<Edit> edits;
    for (const auto& [option, value] : invocation.options) {
        if (option == "--import")
            edits.push_back(ImportPicture(value, method));
        for (const auto& [name, kind] : kOperations)
            if (option == name)
                edits.push_back(Operation(option, kind, value));
    }
    if (edits.empty())
        throw UsageError("edit needs at least one edit option");
    RequireAnimatedCursorOutput(invocation);

    OutputFile output(invocation.files[1], invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Editing");
    cli.Open(input);
    for (const Edit& edit : edits)
        edit(cli.session);
    cli.SaveAnimatedCursor(output);
    return 0;
}

} // namespace quillaby::cli
