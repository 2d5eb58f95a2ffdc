#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillaby::cli {

struct Invocation;

struct OptionEntry
{
    const char* name;  // "--bits"
    const char* value; // the value's placeholder; nullptr for a switch
    const char* help;
};

struct CommandEntry
{
    const char* name;
    const char* synopsis; // after "quillaby-cli NAME "
    const char* summary;  // one line for the global help
    const char* details;  // the command's help after its options; may be empty
    std::size_t minFiles;
    std::size_t maxFiles;
    bool writes; // takes --no-clobber
    std::vector<OptionEntry> options;
    int (*run)(const Invocation&);
};

const std::vector<CommandEntry>& Commands();
// nullptr when no command has the name.
const CommandEntry* FindCommand(const std::string& name);
std::string GlobalHelp();
std::string CommandHelp(const CommandEntry& command);

} // namespace quillaby::cli
