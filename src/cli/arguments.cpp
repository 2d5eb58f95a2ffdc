/*
 * Turns command-line words into an Invocation for one command. CommandFirst reorders a raw line so
 * that the command name leads, followed by any -q and -n options that stood before it. Parse reads
 * a command's arguments, checks each option against that command's table and checks the file count
 * against its limits.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace quillaby::cli {
namespace {

// The message for a wrong file count, with wording of its own for info and export-frame.
std::string FilesText(const CommandEntry& command)
{
    const std::string name = command.name;
    if (name == "info")
        return "info takes one file";
    if (name == "export-frame")
        return "export-frame takes an input file, a step number and an output file";
    return name + " takes an input and an output file";
}

} // namespace

bool Invocation::Has(const std::string& name) const
{
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> Invocation::Value(const std::string& name) const
{
    // The search runs from the end, so "--size 16 --size 32" gives "32".
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

Invocation Parse(const CommandEntry& command, const Args& args)
{
    Invocation invocation;
    invocation.command = &command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is too short to be an option and is taken as a file name, as is everything
        // after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            invocation.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        const std::size_t equals = arg.find('=');
        // Only long options split at '='. "-s=3" stays whole as a name and fails the lookup below.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        // Quiet and no-clobber set fields and are never added to options. -n is accepted here only
        // for commands that write; otherwise it goes to the lookup.
        if (name == "--quiet" || name == "-q") {
            invocation.quiet = true;
            continue;
        }
        if (command.writes && (name == "--no-clobber" || name == "-n")) {
            invocation.noClobber = true;
            continue;
        }
        const auto entry = std::find_if(command.options.begin(), command.options.end(),
                                        [&](const OptionEntry& o) { return name == o.name; });
        if (entry == command.options.end())
            throw UsageError(std::string(command.name) + " has no option " + name);
        // A flag is stored with an empty value, and "--opaque=1" is refused.
        if (!entry->value) {
            if (value)
                throw UsageError(name + " takes no value");
            invocation.options.emplace_back(name, "");
            continue;
        }
        if (!value) {
            if (i + 1 >= args.size())
                throw UsageError(name + " needs a value: " + entry->value);
            // The next word is taken as the value even when it starts with '-'.
            value = args[++i];
        }
        invocation.options.emplace_back(name, *value);
    }
    // The file count is checked only after every word has been read, since options may stand
    // between file names.
    if (invocation.files.size() < command.minFiles || invocation.files.size() > command.maxFiles)
        throw UsageError(FilesText(command));
    return invocation;
}

Args CommandFirst(const Args& args)
{
    std::size_t name = 0;
    while (name < args.size() && args[name].size() > 1 && args[name][0] == '-') {
        const std::string& arg = args[name];
        // Help and version answer wherever they stand, so they end the search for the command.
        if (arg == "--help" || arg == "-h" || arg == "--version")
            return Args(args.begin() + static_cast<std::ptrdiff_t>(name), args.end());
        if (arg != "-q" && arg != "--quiet" && arg != "-n" && arg != "--no-clobber")
            throw UsageError("unknown option before the command: " + arg);
        ++name;
    }
    if (name == args.size())
        throw UsageError("no command given");
    // ["-q","convert","a","b"] becomes ["convert","-q","a","b"]. For help, the leading options are
    // dropped: ["-q","help","convert"] becomes ["help","convert"].
    Args ordered = {args[name]};
    // "help" takes a command's name next, and the options change nothing in what it prints.
    if (args[name] != "help")
        ordered.insert(ordered.end(), args.begin(),
                       args.begin() + static_cast<std::ptrdiff_t>(name));
    ordered.insert(ordered.end(), args.begin() + static_cast<std::ptrdiff_t>(name) + 1, args.end());
    return ordered;
}

} // namespace quillaby::cli
