#pragma once

#include "cli/cli_errors.h"
#include "cli/command_table.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillaby::cli {

using Args = std::vector<std::string>;

// A parsed command line: the file names, and the options in the order given.
struct Invocation
{
    const CommandEntry* command = nullptr;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> options;
    bool quiet = false;
    bool noClobber = false;

    bool Has(const std::string& name) const;
    // The last value given for the option.
    std::optional<std::string> Value(const std::string& name) const;
};

// Options anywhere among the file names, --opt=value or --opt value, -- ends the options.
Invocation Parse(const CommandEntry& command, const Args& args);

// The command line with the options every command takes (-q, -n and their long forms) moved
// from before the command's name to just after it, where Parse reads them; an option before the
// name that is not one of those is refused.
Args CommandFirst(const Args& args);

} // namespace quillaby::cli
