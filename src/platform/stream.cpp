/*
 * Implements the program's byte streams and file access. Stream builds all-or-nothing reads and
 * writes and fixed-size integers on the virtual Read, Write, Seek and Size that MemoryStream (a
 * growable vector), ByteBlockStream (a read-only window) and FileStream (stdio with a cached
 * position) provide. SafeFileWriter follows links, creates a fresh temporary file beside the
 * target, copies the target's owner and permissions onto it and takes writes; Commit closes it and
 * renames it over the target, and the destructor removes it when no Commit succeeded. ReadOnlyFile
 * checks a file's kind and size before any read and then reads at given positions; ReadWholeFile
 * and ReadFileHead are built on it, and FileInFolder keeps a name inside one folder.
 */
#include "platform/stream.h"

#include "platform/byte_order.h"
#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)
// Windows needs its own 64-bit seek and tell, because its long is 32 bits; elsewhere the off_t
// versions are used, so positions are not held in a long.
#define QUILLABY_FSEEK _fseeki64
#define QUILLABY_FTELL _ftelli64
#else
#define QUILLABY_FSEEK fseeko
#define QUILLABY_FTELL ftello
#endif

namespace quillaby {

namespace fs = std::filesystem;

namespace {

// The position a seek in bytes held in memory reaches: anywhere from 0 on, past the end too.
std::int64_t SeekIn(std::int64_t position, std::int64_t size, std::int64_t offset,
                    SeekOrigin origin)
{
    // Begin falls through to 0. With position 10 and size 20, offset -15 from End gives 5, and
    // offset -30 from Current gives -20, which becomes 0.
    const std::int64_t base = origin == SeekOrigin::Current ? position
                              : origin == SeekOrigin::End   ? size
                                                            : 0;
    const std::int64_t target = base + offset;
    // Only negative targets are clamped; a target past the end is kept, and a later write there is
    // what grows a memory stream.
    return target < 0 ? 0 : target;
}

} // namespace

// With size 8 and position 12 this gives 0, not -4, so callers may compare it with an unsigned
// count.
std::int64_t Stream::Remaining()
{
    const std::int64_t size = Size();
    const std::int64_t position = Position();
    return position < size ? size - position : 0;
}

void Stream::ReadBuffer(void* buffer, std::size_t count)
{
    // A zero count never calls Read, so asking for nothing succeeds even past the end.
    if (count != 0 && Read(buffer, count) != count)
        throw StreamReadError();
}

void Stream::ReadInto(std::vector<std::uint8_t>& out, std::size_t count)
{
    // This default fills `out` with zeros first; when the read comes up short the error leaves
    // `out` at the new size with only part of it read.
    out.resize(count);
    ReadBuffer(out.data(), count);
}

ByteBlock Stream::ReadBlock(std::size_t count)
{
    std::vector<std::uint8_t> bytes;
    ReadInto(bytes, count);
    return bytes;
}

void Stream::WriteBuffer(const void* buffer, std::size_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw StreamWriteError();
}

std::uint8_t Stream::ReadU8()
{
    std::uint8_t b = 0;
    ReadBuffer(&b, 1);
    return b;
}

std::uint16_t Stream::ReadU16()
{
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    return GetU16(b);
}

std::uint32_t Stream::ReadU32()
{
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    return GetU32(b);
}

void Stream::WriteU16(std::uint16_t value)
{
    // The low byte goes first: 0x1234 is written as 0x34 then 0x12.
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value),
                               static_cast<std::uint8_t>(value >> 8)};
    WriteBuffer(b, 2);
}

void Stream::WriteU32(std::uint32_t value)
{
    // Low byte first: 0x11223344 is written as 44 33 22 11.
    const std::uint8_t b[4] = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    WriteBuffer(b, 4);
}

void Stream::CopyFrom(Stream& source, std::int64_t count)
{
    // The buffer is at most 64 KiB. A count of 100000 moves 65536 bytes and then 34464, reusing
    // the same buffer.
    std::vector<std::uint8_t> chunk(
        static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16));
        // A short source raises the read error before that chunk is written, so the destination
        // gets only whole chunks.
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        count -= static_cast<std::int64_t>(n);
    }
}

MemoryStream::MemoryStream(const void* bytes, std::size_t count)
    : m_data(static_cast<const std::uint8_t*>(bytes),
             static_cast<const std::uint8_t*>(bytes) + count)
{
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count)
{
    const std::int64_t size = Size();
    // At or past the end nothing is copied and the position stays where it is.
    if (m_position >= size || count == 0)
        return 0;
    // Reads at most what is left: with size 10, position 7 and count 5, three bytes are copied.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(size - m_position, static_cast<std::int64_t>(count)));
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += static_cast<std::int64_t>(n);
    return n;
}

void MemoryStream::ReadInto(std::vector<std::uint8_t>& out, std::size_t count)
{
    // The check comes first, so a short read raises without changing `out` or the position.
    if (count > static_cast<std::uint64_t>(Remaining()))
        throw StreamReadError();
    const auto* from = m_data.data() + m_position;
    out.assign(from, from + count);
    m_position += static_cast<std::int64_t>(count);
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    const auto end = static_cast<std::size_t>(m_position) + count;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    // Only a write starting exactly at the end takes this path.
    if (static_cast<std::size_t>(m_position) == m_data.size()) {
        // Appending, the common case: no zero fill ahead of the copy.
        m_data.insert(m_data.end(), bytes, bytes + count);
        m_position = static_cast<std::int64_t>(end);
        return count;
    }
    // A write after a seek past the end fills the gap with zeros: with size 4, position 10 and 2
    // bytes written, the size becomes 12 and bytes 4 to 9 are 0.
    if (end > m_data.size())
        m_data.resize(end);
    std::memcpy(m_data.data() + m_position, buffer, count);
    m_position = static_cast<std::int64_t>(end);
    return count;
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    // Seeking never changes the size; only a write grows the bytes.
    m_position = SeekIn(m_position, Size(), offset, origin);
    return m_position;
}

void MemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

void MemoryStream::SetSize(std::int64_t size)
{
    // A negative size empties the stream, and a position beyond the new end is pulled back to it.
    m_data.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    m_position = std::min(m_position, Size());
}

std::vector<std::uint8_t> MemoryStream::TakeBytes()
{
    // The position goes back to 0 as the bytes leave the stream.
    m_position = 0;
    return std::move(m_data);
}

std::int64_t ByteBlockStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    m_position = SeekIn(m_position, Size(), offset, origin);
    return m_position;
}

std::size_t ByteBlockStream::Take(std::size_t count)
{
    // A count of 0 passes even when the position is past the end.
    if (count > static_cast<std::uint64_t>(Remaining()))
        throw StreamReadError();
    // Nothing read past the end (count 0) starts at the end, so a window stays within the bytes.
    const auto from = static_cast<std::size_t>(std::min(m_position, Size()));
    m_position += static_cast<std::int64_t>(count);
    return from;
}

std::size_t ByteBlockStream::Read(void* buffer, std::size_t count)
{
    // Read is clamped to what is left, so the Take below never raises; when nothing is left it
    // returns 0 without touching the position.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(Remaining(), static_cast<std::int64_t>(count)));
    if (n != 0)
        std::memcpy(buffer, m_bytes.data() + Take(n), n);
    return n;
}

void ByteBlockStream::ReadInto(std::vector<std::uint8_t>& out, std::size_t count)
{
    // Take checks and advances first, so a short read raises before `out` changes.
    const std::uint8_t* from = m_bytes.data() + Take(count);
    out.assign(from, from + count);
}

ByteBlock ByteBlockStream::ReadBlock(std::size_t count)
{
    // The window starts where Take found the position and covers `count` bytes.
    return m_bytes.Window(Take(count), count);
}

FileStream::FileStream(const std::string& path, FileMode mode)
{
    // The C "x" flag makes fopen fail when the file already exists, which is what CreateNew relies
    // on.
    const char* how = mode == FileMode::Read ? "rb" : mode == FileMode::Create ? "wb" : "wbx";
    // Opening a FIFO waits for a writer and a device never ends: neither is a file to read.
    std::error_code statusError;
    // The status error is ignored: for a missing path the check is skipped, and fopen then reports
    // the real reason.
    const fs::file_status status = fs::status(path, statusError);
    // Folders pass here on purpose; the check after opening refuses them with the is-a-directory
    // reason.
    if (mode == FileMode::Read && !statusError && !fs::is_regular_file(status) &&
        !fs::is_directory(status))
        throw FileError(Format(texts::kNotRegularFile, path.c_str()));
    m_file = std::fopen(path.c_str(), how);
    if (!m_file) {
        const char* pattern =
            mode == FileMode::Read ? texts::kFileOpenError : texts::kFileCreateError;
        // The reason is the errno that fopen left behind.
        throw FileError(Format(pattern, path.c_str(), std::strerror(errno)));
    }
    // Opening a folder succeeds on some systems; reading it does not.
    std::error_code ec;
    // The file is closed and the handle nulled before raising, so the destructor does not close it
    // again.
    if (mode == FileMode::Read && std::filesystem::is_directory(path, ec)) {
        std::fclose(m_file);
        m_file = nullptr;
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(EISDIR)));
    }
}

FileStream::~FileStream()
{
    if (m_file)
        std::fclose(m_file);
}

std::size_t FileStream::Read(void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    const std::size_t n = std::fread(buffer, 1, count, m_file);
    // The position moves by what was read, so a short read at the end keeps it in step with the
    // file.
    m_position += static_cast<std::int64_t>(n);
    return n;
}

std::size_t FileStream::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    const std::size_t n = std::fwrite(buffer, 1, count, m_file);
    // Only the reason of a short write is kept; Close reports it in preference to its own.
    if (n != count)
        m_lastError = errno;
    m_position += static_cast<std::int64_t>(n);
    return n;
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    // Position() calls this, so asking where the stream is costs no system call.
    if (origin == SeekOrigin::Current && offset == 0)
        return m_position;
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    // When the seek fails the cached position stays, and the old position is returned.
    if (QUILLABY_FSEEK(m_file, offset, whence) == 0)
        m_position = QUILLABY_FTELL(m_file);
    return m_position;
}

std::int64_t FileStream::Size()
{
    // Size moves to the end and back to the cached position, so the cache must match the file's
    // real position.
    const std::int64_t here = m_position;
    QUILLABY_FSEEK(m_file, 0, SEEK_END);
    const std::int64_t size = QUILLABY_FTELL(m_file);
    QUILLABY_FSEEK(m_file, here, SEEK_SET);
    return size;
}

void FileStream::Close()
{
    if (!m_file)
        return;
    const bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    // An earlier write failure's reason is not overwritten by the flush's.
    if (!ok && m_lastError == 0)
        m_lastError = errno;
    const bool closed = std::fclose(m_file) == 0;
    if (!closed && m_lastError == 0)
        m_lastError = errno;
    // The handle is nulled even when flushing or closing failed, so neither the destructor nor
    // another Close touches it again.
    m_file = nullptr;
    if (!ok || !closed)
        throw StreamWriteError();
}

namespace {

// The file a path names once its symbolic links are followed; a dangling link gives the path
// the link points to, so saving creates that file and the link comes to life.
fs::path FollowLinks(const std::string& path)
{
    fs::path current(path);
    // After 40 links without reaching a file the path is refused as a loop.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        // A missing path is no symbolic link, so it is returned as it stands, and saving creates
        // it.
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current;
        const fs::path link = fs::read_symlink(current, ec);
        if (ec)
            return current;
        // A relative link is taken from the link's own folder: /a/b/link pointing to ../c gives
        // /a/b/../c.
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    throw FileError(Format(texts::kFileCreateError, path.c_str(), std::strerror(ELOOP)));
}

// Short, so that the temporary name fits wherever the target's name fits, unless a tag makes
// it longer.
std::string TemporaryName(const std::string& tag)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = kTemporaryPrefix;
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name + tag;
}

bool NameFits([[maybe_unused]] const fs::path& folder, [[maybe_unused]] std::size_t length)
{
#if defined(_WIN32)
    return length <= 255;
#else
    // A limit of -1 (no limit, or pathconf failed) counts as fitting.
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit <= 0 || length <= static_cast<std::size_t>(limit);
#endif
}

// True when the folder cannot hold a file of that name, which would otherwise show only when
// the finished file is renamed.
bool NameTooLong([[maybe_unused]] const fs::path& target)
{
#if defined(_WIN32)
    return false; // the system refuses the temporary file already
#else
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // When no limit is known the name is allowed and the system decides when the file is created.
    return limit > 0 && target.filename().string().size() > static_cast<std::size_t>(limit);
#endif
}

// The new file takes the place of the old one, so it takes its permissions and owner too.
void CopyOwnerAndPermissions(const fs::path& from, const fs::path& to)
{
#if defined(_WIN32)
    std::error_code ec;
    const fs::file_status status = fs::status(from, ec);
    if (!ec && fs::is_regular_file(status))
        fs::permissions(to, status.permissions(), ec);
#else
    struct stat old
    {
    };
    // Without a regular file to copy from, the new file keeps what it was created with.
    if (::stat(from.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    // Another owner needs privileges we may lack; the group alone may still be ours to give.
    // The owner goes first, as changing it clears the set-ID bits that chmod then restores.
    if (::chown(to.c_str(), old.st_uid, old.st_gid) != 0 &&
        ::chown(to.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // the new file stays ours, as any file we create is
    }
    // 07777 keeps the permission, set-ID and sticky bits and drops the file type bits from
    // st_mode.
    if (::chmod(to.c_str(), old.st_mode & 07777) != 0) {
        // a file system without permission bits keeps its own
    }
#endif
}

} // namespace

SafeFileWriter::SafeFileWriter(const std::string& path, const std::string& temporaryTag)
    : m_path(path)
{
    // Links are followed first, so the checks below and the temporary file concern the folder of
    // the file actually replaced.
    const fs::path target = FollowLinks(path);
    m_target = target.string();
    std::error_code statusError;
    // A missing target is allowed: saving creates it, and its status error is ignored.
    const fs::file_status status = fs::status(target, statusError);
    if (fs::is_directory(status))
        throw FileError(Format(texts::kFileCreateError, path.c_str(), std::strerror(EISDIR)));
    // Renaming over a file ignores its own permissions: a read-only target is refused here, as
    // opening it for writing would be.
    if (fs::is_regular_file(status) &&
        (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        throw FileError(Format(texts::kFileCreateError, path.c_str(), std::strerror(EACCES)));
    if (NameTooLong(target))
        throw FileError(Format(texts::kFileCreateError, path.c_str(), std::strerror(ENAMETOOLONG)));
    // When the prefix, six letters and tag would not fit in a name in that folder, the tag is left
    // off.
    const std::string tag = NameFits(target.parent_path(),
                                     std::string(kTemporaryPrefix).size() + 6 + temporaryTag.size())
                                ? temporaryTag
                                : std::string();
    // Up to 16 random names are tried before giving up.
    for (int attempt = 0; attempt < 16 && !m_stream; ++attempt) {
        const fs::path candidate = target.parent_path() / TemporaryName(tag);
        std::error_code ec;
        // symlink_status counts a dangling link as taken, so a link is never written through.
        if (fs::exists(fs::symlink_status(candidate, ec)))
            continue;
        // Listed before it exists: a signal is taken on the way back from the very call that
        // creates it, before we could list it after.
        m_listed = TemporaryFile(candidate.string());
        try {
            m_stream = std::make_unique<FileStream>(candidate.string(), FileMode::CreateNew);
            m_temporary = candidate.string();
        }
        catch (const FileError&) {
            // errno is taken at once, before the calls below can change it.
            const int reason = errno;
            // No file of ours was created, so its listing is withdrawn.
            m_listed.Release();
            if (fs::exists(fs::symlink_status(candidate, ec)))
                continue; // taken between the look and the creation
            // The folder itself refuses us: report the target, which is what the user named.
            throw FileError(Format(texts::kFileCreateError, path.c_str(), std::strerror(reason)));
        }
    }
    if (!m_stream)
        throw FileError(Format(texts::kFileCreateError, path.c_str(), "No temporary name is free"));
    // Done once the temporary file exists; a new target has nothing to copy.
    CopyOwnerAndPermissions(target, m_temporary);
}

SafeFileWriter::~SafeFileWriter()
{
    // The temporary file is closed before it is removed.
    m_stream.reset();
    if (!m_committed && !m_temporary.empty()) {
        std::error_code ec;
        // Errors are ignored: a destructor cannot raise, and the file may already be gone.
        fs::remove(m_temporary, ec);
    }
    m_listed.Release();
}

void SafeFileWriter::FailWrite(int error) const
{
    // An error number of 0 is reported as EIO, so the message always carries a reason.
    throw FileError(
        Format(texts::kFileWriteError, m_path.c_str(), std::strerror(error != 0 ? error : EIO)));
}

void SafeFileWriter::Write(const void* data, std::size_t count)
{
    if (count != 0 && m_stream->Write(data, count) != count)
        FailWrite(m_stream->LastError());
}

void SafeFileWriter::Close()
{
    if (m_closed)
        return;
    // Marked closed before closing, so a second call returns at once even when this one raised.
    m_closed = true;
    try {
        m_stream->Close();
    }
    catch (const StreamWriteError&) {
        FailWrite(m_stream->LastError());
    }
}

void SafeFileWriter::Commit()
{
    Close();
    std::error_code ec;
    // When the rename fails nothing is marked committed, so the destructor removes the temporary
    // file and the target is left as it was.
    fs::rename(m_temporary, m_target, ec);
    if (ec)
        throw FileError(Format(texts::kFileCreateError, m_path.c_str(), ec.message().c_str()));
    m_committed = true;
    // The file now is the target, so it must no longer be removed on a signal.
    m_listed.Release();
}

ReadOnlyFile::ReadOnlyFile(const std::string& path, std::uint64_t limit) : m_path(path)
{
#if defined(_WIN32)
    std::error_code ec;
    // A missing path passes here, so FileStream raises its open error with the system's reason.
    if (fs::exists(path, ec) && !fs::is_directory(path, ec) && !fs::is_regular_file(path, ec))
        throw FileError(Format(texts::kNotRegularFile, path.c_str()));
    m_stream = std::make_unique<FileStream>(path, FileMode::Read);
    // A failed size query (-1) becomes 0.
    m_size = static_cast<std::uint64_t>(std::max<std::int64_t>(m_stream->Size(), 0));
#else
    // Opened without waiting, so a FIFO cannot hang us before it is refused.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(errno)));
    struct stat info
    {
    };
    // The opened descriptor is checked, not the name, so the file checked is the one that is read.
    if (::fstat(m_fd, &info) != 0) {
        // The reason is saved because close may change errno.
        const int error = errno;
        ::close(m_fd);
        throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(error)));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        if (S_ISDIR(info.st_mode))
            throw FileError(Format(texts::kFileOpenError, path.c_str(), std::strerror(EISDIR)));
        throw FileError(Format(texts::kNotRegularFile, path.c_str()));
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
#endif
    // A file exactly at the limit is accepted; with the default the limit is 268435456 bytes.
    if (m_size > limit) {
#if !defined(_WIN32)
        ::close(m_fd);
#endif
        throw FileError(Format(texts::kFileTooLarge, path.c_str(),
                               static_cast<unsigned long long>(m_size),
                               static_cast<unsigned long long>(limit)));
    }
}

// The constructor closes the descriptor before each of its raises, so this runs only for a file
// that opened fully.
ReadOnlyFile::~ReadOnlyFile()
{
#if !defined(_WIN32)
    ::close(m_fd);
#endif
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t position, void* buffer, std::size_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
#if defined(_WIN32)
    // Windows reads in a single call at a seek, so it may return fewer bytes than a pread loop
    // would.
    m_stream->SetPosition(static_cast<std::int64_t>(position));
    done = m_stream->Read(bytes, count);
#else
    // pread takes its own offset, so reads at any positions never disturb one another; an
    // interrupted call is retried, and 0 means the end of the file.
    while (done < count) {
        const ssize_t n =
            ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileError(Format(texts::kFileOpenError, m_path.c_str(), std::strerror(errno)));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
#endif
    return done;
}

void ReadOnlyFile::ReadFully(std::uint64_t position, void* buffer, std::size_t count)
{
    // A file cut short while we read it is as damaged as one that was short all along.
    if (ReadAt(position, buffer, count) != count)
        throw StreamReadError();
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::uint64_t limit)
{
    ReadOnlyFile file(path, limit);
    // The size is the one seen when the file was opened; a file cut short since makes ReadFully
    // raise.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadFully(0, bytes.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> ReadFileHead(const std::string& path, std::size_t count,
                                       std::uint64_t limit)
{
    ReadOnlyFile file(path, limit);
    // A count of 16 on a 10-byte file reads 10 bytes.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, file.Size())));
    file.ReadFully(0, bytes.data(), bytes.size());
    return bytes;
}

std::optional<std::string> FileInFolder(const std::string& folder, const std::string& name)
{
    // An empty name, a dot name or an embedded NUL could name the folder itself, its parent or a
    // shorter path.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return std::nullopt;
#if defined(_WIN32)
    // On Windows a colon could name a drive or a stream, so it is refused along with both
    // separators.
    if (name.find_first_of("/\\:") != std::string::npos)
        return std::nullopt;
#else
    if (name.find('/') != std::string::npos)
        return std::nullopt;
#endif
    std::error_code ec;
    // An empty folder means the current one; a folder that cannot be resolved gives nothing.
    const fs::path home = fs::canonical(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return std::nullopt;
    // A link is followed all the way; where it ends decides, not where it stands.
    const fs::path resolved = fs::canonical(home / name, ec);
    // A missing file makes canonical fail, and a link that ends in another folder, or below this
    // one, fails the parent comparison.
    if (ec || resolved.parent_path() != home || !fs::is_regular_file(resolved, ec))
        return std::nullopt;
    return resolved.string();
}

} // namespace quillaby
