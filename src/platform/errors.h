#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillaby {

// Every failure the user can see is one of these; what() is exactly the text shown.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A stream could not deliver or take the bytes asked of it.
class StreamReadError : public Error
{
public:
    StreamReadError();
};

class StreamWriteError : public Error
{
public:
    StreamWriteError();
};

// A file could not be opened or created; carries the system's reason.
class FileError : public Error
{
public:
    using Error::Error;
};

// A list was indexed outside its bounds. The plain form has no number in its text.
class ListIndexError : public Error
{
public:
    explicit ListIndexError(std::int64_t index);
    ListIndexError();
};

class RangeError : public Error
{
public:
    RangeError();
};

// Long work stopped because the person asked it to (Cancel, Esc, Ctrl+C). Not a failure: every
// command boundary drops it without a message, and nothing the work would have written stays.
class Cancelled : public Error
{
public:
    Cancelled() : Error("Cancelled") {}
};

class AssignError : public Error
{
public:
    AssignError(const std::string& sourceClass, const std::string& targetClass);
};

// printf-style formatting of the texts that carry arguments.
std::string Format(const char* pattern, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

namespace texts {
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kListIndexError = "List index out of bounds (%d)";
inline constexpr const char* kListIndexPlain = "List index out of bounds";
inline constexpr const char* kRangeError = "Range check error";
inline constexpr const char* kAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* kFileOpenError = "Cannot open file \"%s\". %s";
inline constexpr const char* kFileCreateError = "Cannot create file \"%s\". %s";
} // namespace texts

} // namespace quillaby
