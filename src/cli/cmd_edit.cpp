/*
 * Turns each option of the edit command into an Edit closure. Its text is parsed and range-checked
 * at once, but its step numbers are checked against the document only when the closure runs.
 * RunEdit opens the input, runs every closure in option order on one CliSession, and saves an
 * animated cursor after the last. PageEdit builds the text, hotspot and frame-page edits,
 * Operation builds flips and rotations, and ImportPicture builds appended pictures. ParseSteps and
 * ParseNumber share the number rules among them. An option that none of the three builders knows
 * adds no edit.
 */
#include "cli/commands.h"

#include "app/frame_commands.h"
#include "platform/text.h"

#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quillaby::cli {
namespace {

// Steps, counts and indexes from 0; only an angle may be negative.
bool ParseNumber(const std::string& text, int& value, bool signedValue = false)
{
    // ParseInteger's lower bound is 0 unless signedValue is set, so "-5" fails for steps but
    // passes for an angle. On failure, value is left as it was.
    const auto number = ParseInteger(text, signedValue ? std::numeric_limits<int>::min() : 0,
                                     std::numeric_limits<int>::max());
    if (number)
        value = static_cast<int>(*number);
    return number.has_value();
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
    // The loop runs once more after a trailing comma, so "0," yields an empty last item, which
    // then has to parse as a number. When no comma remains, comma becomes text.size() and start
    // ends one past it, which stops the loop.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        int first = 0, last = 0;
        // A single number fills both ends, so "4" becomes the range 4-4.
        const bool ok = dash == std::string::npos
                            ? ParseNumber(item, first) && ParseNumber(item, last)
                            : ParseNumber(item.substr(0, dash), first) &&
                                  ParseNumber(item.substr(dash + 1), last);
        // Bounded so a typed range cannot ask for a set of billions.
        constexpr int kMaxStep = 1 << 20;
        // A reversed range such as "7-5" is refused here, as is any end above 1048576.
        if (!ok || first < 0 || last < first || last > kMaxStep)
            throw UsageError(option + " takes step numbers from 0 (such as 0,2,5-7 or all), not " +
                             text);
        // "0,2,5-7" yields {0,2,5,6,7}. Repeats such as "1,1-2" collapse in the set to {1,2}.
        for (int s = first; s <= last; ++s)
            steps.insert(s);
        start = comma + 1;
    }
    return steps;
}

using Edit = std::function<void(CliSession&)>;

// An empty set (meaning every step) always passes. Otherwise the set is walked in ascending order,
// so the error names the smallest step at or beyond StepCount(). For example, {1,9} on a 5-step
// cursor reports step 9.
void CheckSteps(const DocumentSession& session, const std::set<int>& steps)
{
    const int count = session.Document().StepCount();
    for (const int step : steps)
        if (step >= count)
            throw InvalidChoice("step " + std::to_string(step) +
                                " is out of range: the cursor has " + std::to_string(count) +
                                " steps");
}

// A Frames page command run with the confirmation answered yes: what it refuses (a status
// warning or a message box in the window) fails the edit, and nothing is written.
Edit PageCommand(std::function<FrameCommandResult(CliSession&)> command)
{
    // The command runs inside Concerning with the session's name, and its FrameCommandResult is
    // not used by this wrapper.
    return [command](CliSession& cli) { Concerning(cli.name, [&] { command(cli); }); };
}

// Splits at the first separator, and both halves must be whole numbers from 0. For example, "3,4"
// gives {3,4}, while "3" and "3,-1" throw a UsageError that quotes the expected shape.
std::pair<int, int> ParsePair(const std::string& option, const std::string& text, char separator,
                              const char* shape)
{
    const std::size_t at = text.find(separator);
    int a = 0, b = 0;
    if (at == std::string::npos || !ParseNumber(text.substr(0, at), a) ||
        !ParseNumber(text.substr(at + 1), b))
        throw UsageError(option + " takes " + shape + ", not " + text);
    return {a, b};
}

// Returns nullptr for an option it does not handle, so RunEdit can offer it every option without a
// separate list.
Edit PageEdit(const std::string& option, const std::string& value)
{
    if (option == "--title")
        return [value](CliSession& cli) { cli.session.editing.title = value; };
    if (option == "--author")
        return [value](CliSession& cli) { cli.session.editing.author = value; };
    if (option == "--hotspot") {
        // Named copies: lambdas cannot capture structured bindings everywhere we build.
        const std::pair<int, int> hotspot = ParsePair(option, value, ',', "X,Y");
        const int x = hotspot.first, y = hotspot.second;
        // Both coordinates are checked here against 0 to 255 before any document is open.
        if (x < 0 || y < 0 || x > 255 || y > 255)
            throw UsageError(option + " takes X,Y from 0 to 255, not " + value);
        return [x, y](CliSession& cli) {
            cli.session.editing.hotspotX = x;
            cli.session.editing.hotspotY = y;
        };
    }
    if (option == "--reverse") {
        std::set<int> steps;
        // "all" leaves the set empty, and ReverseFrames receives it that way. "2-5" becomes
        // {2,3,4,5}.
        if (value != "all") {
            const auto [first, last] = ParsePair(option, value, '-', "all or A-B");
            // Bounded so a typed range cannot ask for a set of billions.
            if (first < 0 || last < first || last > (1 << 20))
                throw UsageError(option + " takes all or A-B with A <= B, not " + value);
            for (int s = first; s <= last; ++s)
                steps.insert(s);
        }
        return PageCommand([steps](CliSession& cli) {
            CheckSteps(cli.session, steps);
            return ReverseFrames(cli.session, steps);
        });
    }
    if (option == "--remove") {
        std::set<int> steps = ParseSteps(option, value);
        return PageCommand([steps](CliSession& cli) {
            CheckSteps(cli.session, steps);
            std::set<int> chosen = steps;
            if (chosen.empty()) // "all": refused as removing every frame
                for (int s = 0; s < cli.session.Document().StepCount(); ++s)
                    chosen.insert(s);
            return RemoveFrames(cli.session, cli.prompts, chosen);
        });
    }
    if (option == "--length") {
        // "10@0-3" gives 10 jiffies for steps 0 to 3. "10" has no '@', so substr takes the whole
        // text and the empty step set means every step. The length reaches SetFrameLengthText as
        // decimal text.
        const std::size_t at = value.find('@');
        int length = 0;
        if (!ParseNumber(value.substr(0, at), length) || length < 0)
            throw UsageError(option +
                             " takes JIFFIES[@STEPS] with a whole number of jiffies, not " + value);
        const std::set<int> steps =
            at == std::string::npos ? std::set<int>{} : ParseSteps(option, value.substr(at + 1));
        return [steps, length](CliSession& cli) {
            CheckSteps(cli.session, steps);
            SetFrameLengthText(cli.session, steps, std::to_string(length));
        };
    }
    if (option == "--add-size" || option == "--remove-size") {
        // The size is parsed now, so a malformed size fails before the input is read.
        const ImageSize size = ParseSizeOption(option, value);
        const bool add = option == "--add-size";
        return [size, add](CliSession& cli) {
            Concerning(cli.name, [&] {
                if (add)
                    AddSize(cli.session, size);
                else
                    RemoveSize(cli.session, size);
            });
        };
    }
    // Errors while merging are reported under the appended file's name rather than the edited
    // cursor's.
    if (option == "--append")
        return [value](CliSession& cli) {
            Concerning(value, [&] { MergeWithFile(cli.session, value); });
        };
    if (option == "--swap") {
        const std::pair<int, int> pair = ParsePair(option, value, ',', "A,B");
        const int a = pair.first, b = pair.second;
        // Both steps are checked together, and a == b becomes a one-step set.
        return [a, b](CliSession& cli) {
            CheckSteps(cli.session, {a, b});
            SwapFrames(cli.session, a, b);
        };
    }
    if (option == "--add-blank" || option == "--duplicate") {
        AddFramesChoice choice;
        if (option == "--add-blank") {
            choice.kind = AddFramesChoice::Kind::Blank;
            choice.blankCount = ParseIntOption(option, value, 1, 100);
        } else {
            choice.kind = AddFramesChoice::Kind::Copy;
            // "3x2" gives two copies of step 3, and "3" gives one. Only a lowercase 'x' splits
            // here.
            const std::size_t x = value.find('x');
            if (!ParseNumber(value.substr(0, x), choice.copyStep) || choice.copyStep < 0)
                throw UsageError(option + " takes STEP[xCOUNT], not " + value);
            choice.copyCount =
                x == std::string::npos ? 1 : ParseIntOption(option, value.substr(x + 1), 1, 100);
        }
        // A blank-frame choice has no step to check; only a copy's source step is range-checked
        // against the open document.
        return PageCommand([choice](CliSession& cli) {
            if (choice.kind == AddFramesChoice::Kind::Copy)
                CheckSteps(cli.session, {choice.copyStep});
            // The choice reaches FrameEditor and AddFrames through cli.prompts, so it is stored
            // there before either is made or run.
            cli.prompts.addChoice = choice;
            ProgramOptions options;
            FrameEditor editor(cli.prompts, options);
            return AddFrames(cli.session, cli.prompts, editor);
        });
    }
    return nullptr;
}

// For Rotate, "30@0-3" sets angleText "30" and steps {0,1,2,3}, and "-90@all" is allowed because
// the angle is parsed signed. The other kinds take the whole value as the step list.
Edit Operation(const std::string& option, FrameOperationKind kind, const std::string& value)
{
    OperationOptions options;
    options.kind = kind;
    std::string list = value;
    if (kind == FrameOperationKind::Rotate) {
        const std::size_t at = value.find('@');
        int degrees = 0;
        if (at == std::string::npos || !ParseNumber(value.substr(0, at), degrees, true))
            throw UsageError(option + " takes DEGREES@STEPS (such as 30@0-3), not " + value);
        options.frame.angleText = std::to_string(degrees);
        list = value.substr(at + 1);
    }
    options.steps = ParseSteps(option, list);
    return [options](CliSession& cli) { ApplyOperation(cli.session, options); };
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
    return [options](CliSession& cli) {
        Concerning(options.path, [&] { AppendPicture(cli.session, options); });
    };
}

// RunEdit compares each option against every row of this table.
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
    // The method is read before the loop, so every --import gets the same method wherever --method
    // stands among the options.
    if (const auto value = invocation.Value("--method"))
        method = ParseMethod(*value);
    if (!invocation.Has("--import"))
        RefuseOption(invocation, "--method", "applies only to --import");
    std::vector<Edit> edits;
    // Each option is offered to all three builders in turn, and edits keep the order of
    // invocation.options. An option such as --method matches none of them and adds nothing.
    for (const auto& [option, value] : invocation.options) {
        if (option == "--import")
            edits.push_back(ImportPicture(value, method));
        for (const auto& [name, kind] : kOperations)
            if (option == name)
                edits.push_back(Operation(option, kind, value));
        if (Edit edit = PageEdit(option, value))
            edits.push_back(std::move(edit));
    }
    // Reached only when there is no edit option at all, since --method without --import is already
    // refused above.
    if (edits.empty())
        throw UsageError("edit needs at least one edit option");
    RequireAnimatedCursorOutput(invocation);

    OutputFile output(invocation.files[1], invocation);
    const InputFile input(invocation.files[0]);
    CliSession cli("Editing");
    cli.Open(input);
    // If any edit throws, the loop stops before SaveAnimatedCursor, so no output is saved.
    for (const Edit& edit : edits)
        edit(cli);
    cli.SaveAnimatedCursor(output);
    return 0;
}

} // namespace quillaby::cli
