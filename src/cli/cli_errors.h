#pragma once

#include "platform/errors.h"

#include <stdexcept>
#include <string>

namespace quillaby::cli {

// Wrong words on the command line: one line naming the problem and a hint to --help; exit 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::string Describe(const std::exception& e);

// While one lives, a failure is about the named file: Run, the one place that catches, prints
// the innermost such name before the error ("out.gif: Cannot create file ..."). Wrong
// arguments name no file.
class Subject
{
public:
    explicit Subject(std::string name);
    ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

private:
    std::string m_name;
    int m_uncaught;
};

// Runs `work` as being about the file `name`.
template <typename Work> auto Concerning(const std::string& name, Work&& work)
{
    const Subject subject(name);
    return work();
}

} // namespace quillaby::cli
