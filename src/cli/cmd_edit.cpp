#include "cli/commands.h"

#include "imaging/document_rebuild.h"
#include "imaging/frame_operations.h"
#include "import/image_import.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <functional>
#include <optional>
#include <set>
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

// Steps as typed: numbers from 0, comma-separated, ranges A-B, or "all". Checked against a
// document only when the edit is applied, since earlier edits may change the step count.
class StepList
{
public:
    static StepList Parse(const std::string& option, const std::string& text)
    {
        StepList list;
        list.m_option = option;
        if (text == "all") {
            list.m_all = true;
            return list;
        }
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
            if (!ok || first < 0 || last < first)
                throw UsageError(
                    option + " takes step numbers from 0 (such as 0,2,5-7 or all), not " + text);
            list.m_ranges.emplace_back(first, last);
            start = comma + 1;
        }
        return list;
    }

    std::set<int> Resolve(int stepCount) const
    {
        std::set<int> steps;
        if (m_all) {
            for (int s = 0; s < stepCount; ++s)
                steps.insert(s);
            return steps;
        }
        for (const auto& [first, last] : m_ranges) {
            if (last >= stepCount)
                throw UsageError(m_option + ": step " + std::to_string(last) +
                                 " is out of range: the cursor has " + std::to_string(stepCount) +
                                 " steps");
            for (int s = first; s <= last; ++s)
                steps.insert(s);
        }
        return steps;
    }

private:
    std::string m_option;
    bool m_all = false;
    std::vector<std::pair<int, int>> m_ranges;
};

// One parsed edit: it turns a document into a new one, or raises a UsageError when it does
// not fit the document.
using Edit = std::function<std::unique_ptr<TKAniCur>(const TKAniCur&)>;

Edit Operation(const std::string& option, FrameOperationKind kind, const std::string& list,
               FrameOperationOptions options = {})
{
    const StepList steps = StepList::Parse(option, list);
    return [=](const TKAniCur& doc) {
        const std::set<int> chosen = steps.Resolve(doc.StepCount());
        return ApplyFrameOperation(doc, doc.Title, doc.Author, doc.HotspotX(), doc.HotspotY(),
                                   chosen, kind, options, FindUnusedDocumentColor(doc),
                                   TerminalProgress(option.c_str() + 2));
    };
}

Edit RotateBy(const std::string& option, const std::string& value)
{
    const std::size_t at = value.find('@');
    int degrees = 0;
    if (at == std::string::npos || !ParseNumber(value.substr(0, at), degrees))
        throw UsageError(option + " takes DEGREES@STEPS (such as 30@0-3), not " + value);
    FrameOperationOptions options;
    options.angleText = std::to_string(degrees);
    return Operation(option, FrameOperationKind::Rotate, value.substr(at + 1), options);
}

// Appends one frame imported from a picture file, fitted to the cursor without asking.
Edit ImportFrame(const std::string& option, const std::string& value, ResizeOption method)
{
    std::string path = value;
    std::optional<int> index;
    const std::size_t at = value.rfind('@');
    int parsed = 0;
    if (at != std::string::npos && ParseNumber(value.substr(at + 1), parsed)) {
        path = value.substr(0, at);
        index = parsed;
    }
    return [=](const TKAniCur& doc) {
        TKExIcon& first = doc.StepFrame(0);
        ImportModel model;
        PrepareImportSource(model, path, first.GetPixelFormat(), first.GetHeight());
        if (index) {
            if (*index < 0 || *index >= model.SourceFrameCount())
                throw UsageError(option + ": " + path + " has " +
                                 std::to_string(model.SourceFrameCount()) + " images, no " +
                                 std::to_string(*index));
            model.SelectEntry(*index);
            model.SelectAll();
        }
        ResizeSetting resize{false, method};
        auto frame = BuildImportedFrame(model, first.GetWidth(), first.GetHeight(), resize, {});
        auto result = std::make_unique<TKAniCur>();
        result->Title = doc.Title;
        result->Author = doc.Author;
        for (auto& copy : StepFrameCopies(doc))
            result->AddFrame(std::move(copy));
        result->AddFrame(std::move(frame));
        result->Pack(doc.HotspotX(), doc.HotspotY());
        return result;
    };
}

ResizeOption ParseMethod(const std::string& text)
{
    if (text == "fit")
        return ResizeOption::Stretch;
    if (text == "center")
        return ResizeOption::Center;
    if (text == "crop")
        return ResizeOption::Crop;
    throw UsageError("--method takes fit, center or crop, not " + text);
}

// Every edit option takes one value; the parser turns it into the edit.
struct EditOption
{
    const char* name;
    std::function<Edit(const std::string& option, const std::string& value)> parse;
};

const std::vector<EditOption>& EditOptions()
{
    auto operation = [](FrameOperationKind kind) {
        return [kind](const std::string& option, const std::string& value) {
            return Operation(option, kind, value);
        };
    };
    static const std::vector<EditOption> options = {
        {"--hflip", operation(FrameOperationKind::HorizontalFlip)},
        {"--vflip", operation(FrameOperationKind::VerticalFlip)},
        {"--rotate-left", operation(FrameOperationKind::RotateLeft)},
        {"--rotate-right", operation(FrameOperationKind::RotateRight)},
        {"--rotate", RotateBy},
    };
    return options;
}

} // namespace

// Applies the edits in the order given; the output is written only when all of them worked.
int RunEdit(const Args& args)
{
    if (args.size() < 2)
        throw UsageError("edit takes an input and an output file");
    // The fitting method applies to every --import, wherever it stands.
    ResizeOption method = ResizeOption::Stretch;
    for (std::size_t i = 2; i + 1 < args.size(); ++i)
        if (args[i] == "--method")
            method = ParseMethod(args[i + 1]);
    std::vector<Edit> edits;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--method") {
            if (++i >= args.size())
                throw UsageError("--method needs a value");
            continue;
        }
        if (option == "--import") {
            if (i + 1 >= args.size())
                throw UsageError("--import needs a value");
            edits.push_back(ImportFrame(option, args[++i], method));
            continue;
        }
        const auto& known = EditOptions();
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const EditOption& e) { return option == e.name; });
        if (found == known.end())
            throw UsageError("unknown option for edit: " + option);
        if (i + 1 >= args.size())
            throw UsageError(option + " needs a value");
        edits.push_back(found->parse(option, args[++i]));
    }
    if (edits.empty())
        throw UsageError("edit needs at least one edit option");
    if (LowerExtension(args[1]) != ".ani")
        throw UsageError("edit writes .ani files");

    std::unique_ptr<TKAniCur> document = OpenAnimatedCursor(args[0]);
    for (const Edit& edit : edits) {
        document = edit(*document);
        assert(document); // only a merge without a picture gives nothing back
    }
    document->SaveToFile(args[1]);
    return 0;
}

} // namespace quillaby::cli
