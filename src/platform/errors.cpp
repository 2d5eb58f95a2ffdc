/*
 * Builds the texts of the user-visible errors, formatting those that carry arguments through
 * Format.
 */
#include "platform/errors.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace quillaby {

// Formats in two passes: the first vsnprintf, given no buffer, only measures the length, and the
// second writes into a buffer of that size.
std::string Format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    // The measuring pass consumes a va_list, so it works on a copy and leaves `args` fresh for the
    // real write.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string result;
    // A zero or negative length, the latter a formatting failure, leaves the result empty.
    if (length > 0) {
        // The extra byte holds the terminator that vsnprintf always writes; assign then copies
        // only `length` characters.
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
        result.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    return result;
}

StreamReadError::StreamReadError() : Error(texts::kStreamReadError) {}

StreamWriteError::StreamWriteError() : Error(texts::kStreamWriteError) {}

ListIndexError::ListIndexError(std::int64_t index)
    : Error(Format(texts::kListIndexError, static_cast<int>(index)))
{
}

ListIndexError::ListIndexError() : Error(texts::kListIndexPlain) {}

RangeError::RangeError() : Error(texts::kRangeError) {}

AssignError::AssignError(const std::string& sourceClass, const std::string& targetClass)
    : Error(Format(texts::kAssignError, sourceClass.c_str(), targetClass.c_str()))
{
}

} // namespace quillaby
