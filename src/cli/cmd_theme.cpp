#include "cli/commands.h"

namespace quillaby::cli {

int RunTheme(const Invocation&)
{
    throw UsageError("theme is not available yet");
}

} // namespace quillaby::cli
