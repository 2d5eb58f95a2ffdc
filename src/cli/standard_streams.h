#pragma once

#include "cli/arguments.h"
#include "platform/progress.h"

#include <filesystem>
#include <string>

namespace quillaby::cli {

// A progress bar on stderr, drawn only when stderr is a terminal and the work has lasted long
// enough to be worth one.
// It also stops the work, raising Cancelled, once Ctrl+C or SIGTERM came.
ProgressFn TerminalProgress(const std::string& label);
// The bar alone.
ProgressFn TerminalBar(const std::string& label);

// How a file named on the command line appears in messages ("-" is a standard stream).
std::string InputName(const std::string& arg);
std::string OutputName(const std::string& arg);

// A file to read: a named file, or standard input spooled to a temporary file whose name
// carries the extension of the kind its bytes show.
class InputFile
{
public:
    explicit InputFile(const std::string& arg);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& Path() const { return m_path; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_path, m_name;
    std::filesystem::path m_spool;
};

// A file to write: a named file (refused under --no-clobber when it exists), or standard
// output, written to a temporary file first and copied out by Finish.
class OutputFile
{
public:
    OutputFile(const std::string& arg, const Invocation& invocation);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    bool IsStandardOutput() const { return m_arg == "-"; }
    // Where the writers write; `extension` names the format for standard output.
    std::string PathFor(const std::string& extension);
    const std::string& Name() const { return m_name; }
    // Copies a standard-output result out and prints the success line unless --quiet.
    void Finish(const std::string& successText);

private:
    std::string m_arg, m_name, m_path;
    std::filesystem::path m_spool;
    bool m_quiet;
};

} // namespace quillaby::cli
