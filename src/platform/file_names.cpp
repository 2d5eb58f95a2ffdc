/*
 * Takes apart path names and finds fresh temporary file names, and removes a file when its guard
 * goes out of scope.
 */
#include "platform/file_names.h"

#include "platform/text.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace quillaby {

std::string LowerExtension(const std::string& path)
{
    return AsciiLower(std::filesystem::path(path).extension().string());
}

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string UnusedFileName(const std::string& folder, const std::string& prefix,
                           const std::string& extension)
{
    std::random_device random;
    // Draws random numbers until a name does not exist yet in `folder`.
    for (;;) {
        const std::filesystem::path candidate =
            std::filesystem::path(folder) / (prefix + std::to_string(random()) + extension);
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec))
            return candidate.string();
    }
}

RemoveOnExit::~RemoveOnExit()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing, and a file that is already gone
    // is ignored.
    std::filesystem::remove(path, ec);
}

} // namespace quillaby
