#pragma once

#include "platform/byte_block.h"
#include "platform/temporary_files.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

enum class SeekOrigin
{
    Begin,
    Current,
    End
};

// A byte stream with a position. Read and Write move what they can and say how much;
// ReadBuffer and WriteBuffer insist on all of it and raise the platform's stream errors.
// Seeking past the end is allowed; reading there gives nothing.
class Stream
{
public:
    virtual ~Stream() = default;

    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual std::int64_t Size() = 0;

    std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
    // Bytes from the position to the end; 0 when the position is past the end.
    std::int64_t Remaining();

    void ReadBuffer(void* buffer, std::size_t count);
    // Replaces `out` with the next `count` bytes, as ReadBuffer would read them.
    virtual void ReadInto(std::vector<std::uint8_t>& out, std::size_t count);
    // The next `count` bytes as ReadBuffer would read them; a stream over shared bytes hands out
    // a window into them instead of a copy.
    virtual ByteBlock ReadBlock(std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteBytes(const std::vector<std::uint8_t>& bytes)
    {
        WriteBuffer(bytes.data(), bytes.size());
    }

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    void WriteU8(std::uint8_t value) { WriteBuffer(&value, 1); }
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    // Copies `count` bytes from `source` at its position.
    void CopyFrom(Stream& source, std::int64_t count);
};

class MemoryStream : public Stream
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}
    MemoryStream(const void* bytes, std::size_t count);

    std::size_t Read(void* buffer, std::size_t count) override;
    // Copies straight from the held bytes, without first zero-filling `out`.
    void ReadInto(std::vector<std::uint8_t>& out, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(m_data.size()); }

    void Clear();
    void SetSize(std::int64_t size);
    const std::vector<std::uint8_t>& Bytes() const { return m_data; }
    std::vector<std::uint8_t> TakeBytes();

private:
    std::vector<std::uint8_t> m_data;
    std::int64_t m_position = 0;
};

// A read-only stream over a block of bytes. When the block is a window into shared bytes, what
// ReadBlock returns points into them too: the document of an opened file keeps the file's bytes
// and no copy of its frames. Writing fails with the stream write error.
class ByteBlockStream : public Stream
{
public:
    explicit ByteBlockStream(ByteBlock bytes) : m_bytes(std::move(bytes)) {}
    // A window over all of the shared bytes.
    explicit ByteBlockStream(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes)
        : m_bytes(bytes, *bytes)
    {
    }

    std::size_t Read(void* buffer, std::size_t count) override;
    void ReadInto(std::vector<std::uint8_t>& out, std::size_t count) override;
    ByteBlock ReadBlock(std::size_t count) override;
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(m_bytes.size()); }
    const ByteBlock& Bytes() const { return m_bytes; }

private:
    // Moves past `count` bytes and says where they started; raises the read error when fewer
    // remain.
    std::size_t Take(std::size_t count);

    ByteBlock m_bytes;
    std::int64_t m_position = 0;
};

namespace texts {
inline constexpr const char* kFileWriteError = "Cannot write file \"%s\". %s";
} // namespace texts

enum class FileMode
{
    Read,     // existing file, read only
    Create,   // new or truncated file, write only
    CreateNew // a file that must not exist yet, write only
};

class FileStream : public Stream
{
public:
    // Raises the file system's open or create error with its reason.
    FileStream(const std::string& path, FileMode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Size() override;

    // Flushes and closes; raises the write error when the data could not be stored.
    void Close();
    // The system's error number of the last failed write or close, 0 when none failed.
    int LastError() const { return m_lastError; }

private:
    std::FILE* m_file = nullptr;
    std::int64_t m_position = 0;
    int m_lastError = 0;
};

// Writes a file through a temporary file beside it, renamed over the target by Commit, so a
// failed save never destroys what was there. Without Commit the temporary file is removed.
// A symbolic link is written through: the file it points to is replaced and the link stays.
// The new file keeps the permission bits (and, where the system lets us, the owner and group)
// of the file it replaces. Other hard links to the old file keep the old content.
// The temporary file is listed for removal on a handled signal while it exists. A tag, when
// given, ends the temporary name so that a later run can recognise the leftovers of one that
// was killed (see TemporaryTag); a tag too long for the folder's names is left off.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const std::string& path, const std::string& temporaryTag = {});
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    Stream& Out() { return *m_stream; }
    // Writes all of it; a failure names the file and the system's reason.
    void Write(const void* data, std::size_t count);
    void Write(const std::vector<std::uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Stores everything written in the temporary file and closes it; a failure names the file
    // and the system's reason (a full disk shows here). Commit closes when this was not called.
    void Close();
    void Commit();

    // The file that Commit replaces: the target with its symbolic links followed.
    const std::string& Target() const { return m_target; }
    const std::string& Temporary() const { return m_temporary; }

private:
    [[noreturn]] void FailWrite(int error) const;

    std::string m_path;   // as the caller named it, for messages
    std::string m_target; // links followed
    std::string m_temporary;
    std::unique_ptr<FileStream> m_stream;
    TemporaryFile m_listed;
    bool m_closed = false;
    bool m_committed = false;
};

namespace texts {
inline constexpr const char* kFileTooLarge =
    "Cannot open file \"%s\". It is %llu bytes long; files of more than %llu bytes are not read.";
inline constexpr const char* kNotRegularFile = "Cannot open file \"%s\". It is not a regular file.";
} // namespace texts

// No file we read holds more than this: a cursor, a picture, an animation, a disassembly's
// text. Anything larger is refused before a byte of it is held in memory.
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t{256} << 20;

// A regular file of at most `limit` bytes, read at any position without moving through it. A
// folder, a FIFO, a device or a larger file is refused by name before anything is read.
class ReadOnlyFile
{
public:
    ReadOnlyFile(const std::string& path, std::uint64_t limit = kMaxInputFileBytes);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    std::uint64_t Size() const { return m_size; }
    const std::string& Path() const { return m_path; }
    // Reads what there is, up to `count` bytes; says how many.
    std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t count);
    // Reads all `count` bytes or raises the read error.
    void ReadFully(std::uint64_t position, void* buffer, std::size_t count);

private:
    std::string m_path;
    std::uint64_t m_size = 0;
#if defined(_WIN32)
    std::unique_ptr<FileStream> m_stream;
#else
    int m_fd = -1;
#endif
};

// The whole content of a regular file of at most `limit` bytes. A folder, a FIFO, a device or
// a larger file is refused by name before anything is read; the open and read errors as
// FileStream raises them.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path,
                                        std::uint64_t limit = kMaxInputFileBytes);

// The first `count` bytes of a regular file (fewer when it is shorter), refused as ReadWholeFile
// refuses, so a reader can check a file's kind and stated sizes before taking its bulk.
std::vector<std::uint8_t> ReadFileHead(const std::string& path, std::size_t count,
                                       std::uint64_t limit = kMaxInputFileBytes);

// The path of `name` in `folder` when `name` is a plain file name (no folder separator, not
// "." or "..") and the file it names, links followed, is a regular file in that folder itself;
// nothing otherwise, so a name cannot reach out of the folder.
std::optional<std::string> FileInFolder(const std::string& folder, const std::string& name);

} // namespace quillaby
