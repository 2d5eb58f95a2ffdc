/*
 * Reads a file only when it is a regular file no larger than a given ceiling, throwing FileError
 * with a message naming the path and the kind of file expected. ReadRegularFileIfAny checks with
 * stat before opening and with fstat on the opened descriptor, then reads into a buffer sized from
 * the file, growing it only up to the ceiling. ReadRegularFile turns the "not there" result into
 * an error, and IrregularFileProblem reports the same kinds of file without reading.
 */
#include "import/regular_file.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillaby {

namespace {

// Each fragment completes "\"path\" …, not what", telling which kind of non-regular file was met.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    return "is not a regular file";
}

// For example: "\"x.inf\" is a folder, not an install file: it is not read."
[[noreturn]] void Refuse(const std::string& path, const char* what, const std::string& why)
{
    throw FileError(Format("\"%s\" %s, not %s: it is not read.", path.c_str(), why.c_str(), what));
}

[[noreturn]] void TooLarge(const std::string& path, const char* what, std::int64_t ceiling)
{
    throw FileError(Format("\"%s\" is larger than the %lld bytes %s may hold: it is not read.",
                           path.c_str(), static_cast<long long>(ceiling), what));
}

// Closes the descriptor when the scope ends, including when an error is thrown.
struct Descriptor
{
    int fd;
    ~Descriptor() { ::close(fd); }
};

} // namespace

std::optional<std::string> IrregularFileProblem(const std::string& path)
{
    struct stat status
    {
    };
    // A missing path reads "is not there"; any other stat failure gives the system's text.
    if (::stat(path.c_str(), &status) != 0)
        return std::string(errno == ENOENT ? "is not there" : std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return std::string(KindOf(status.st_mode));
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>>
ReadRegularFileIfAny(const std::string& path, std::int64_t ceiling, const char* what)
{
    // Looked at before opening: opening some devices already does something.
    struct stat status
    {
    };
    // Only a missing file gives nullopt; every other stat failure throws.
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(errno)));
    }
    if (!S_ISREG(status.st_mode))
        Refuse(path, what, KindOf(status.st_mode));
    // Non-blocking, so that a FIFO swapped in since the look cannot hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(errno)));
    const Descriptor descriptor{fd};
    // Checks the file actually opened, since the path may have been replaced between stat and
    // open.
    if (::fstat(fd, &status) != 0)
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        Refuse(path, what, KindOf(status.st_mode));
    if (status.st_size > ceiling)
        TooLarge(path, what, ceiling);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    // Retries reads that a signal interrupted; zero means end of file.
    const auto readSome = [&](std::uint8_t* into, std::size_t count) {
        for (;;) {
            const ssize_t got = ::read(fd, into, count);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw FileError(
                    Format("Cannot read file \"%s\". %s", path.c_str(), std::strerror(errno)));
        }
    };
    // The buffer is filled up to the size taken, then a single byte is read to tell whether the
    // file has grown.
    for (;;) {
        if (filled < bytes.size()) {
            const std::size_t got = readSome(bytes.data() + filled, bytes.size() - filled);
            if (got == 0)
                break;
            filled += got;
            continue;
        }
        // The file may have grown since its size was taken: never read past the ceiling.
        std::uint8_t next = 0;
        if (readSome(&next, 1) == 0)
            break;
        if (static_cast<std::int64_t>(filled) + 1 > ceiling)
            TooLarge(path, what, ceiling);
        // Growth doubles the length, to at least 4096, capped at the ceiling. Example: a file
        // taken at 1000 bytes with one more byte gives 4096; the check above ensures the cap is
        // always past `filled`.
        bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(
            std::max<std::int64_t>(static_cast<std::int64_t>(filled) * 2, 4096), ceiling)));
        bytes[filled++] = next;
    }
    // Trimmed to the bytes actually read, so a file that shrank gives fewer bytes.
    bytes.resize(filled);
    return bytes;
}

std::vector<std::uint8_t> ReadRegularFile(const std::string& path, std::int64_t ceiling,
                                          const char* what)
{
    auto bytes = ReadRegularFileIfAny(path, ceiling, what);
    // A missing file is reported as an open error with the system's text for ENOENT.
    if (!bytes)
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(ENOENT)));
    return std::move(*bytes);
}

} // namespace quillaby
