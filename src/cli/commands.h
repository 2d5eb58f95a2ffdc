#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quillaby::cli {

// Wrong words on the command line; exit code 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

const char* UsageText();
int Run(const std::vector<std::string>& args);

} // namespace quillaby::cli
