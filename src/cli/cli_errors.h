#pragma once

#include "app/document_commands.h"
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

// Runs `work`; any failure but a wrong argument comes out as "NAME: message".
template <typename Work> auto Concerning(const std::string& name, Work&& work)
{
    try {
        return work();
    }
    catch (const UsageError&) {
        throw;
    }
    catch (const InvalidChoice&) {
        throw;
    }
    catch (const std::exception& e) {
        throw Error(name + ": " + Describe(e));
    }
}

} // namespace quillaby::cli
