#include "cli/commands.h"

namespace quillaby::cli {

int RunConvert(const Args& args)
{
    if (args.size() < 2)
        throw UsageError("convert takes an input and an output file");
    if (args.size() > 2)
        throw UsageError("unknown option for convert: " + args[2]);
    const std::string& input = args[0];
    const std::string& output = args[1];
    if (LowerExtension(input) != ".ani")
        throw UsageError("convert reads .ani files");
    if (LowerExtension(output) != ".ani")
        throw UsageError("convert writes .ani files");
    const auto document = OpenAnimatedCursor(input);
    SaveAnimatedCursorAs(*document, output);
    return 0;
}

} // namespace quillaby::cli
