#pragma once

#include <cstdint>
#include <cstdio>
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
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteBytes(const std::vector<std::uint8_t>& bytes) { WriteBuffer(bytes.data(), bytes.size()); }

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

enum class FileMode
{
    Read,   // existing file, read only
    Create  // new or truncated file, write only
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

private:
    std::FILE* m_file = nullptr;
    std::int64_t m_position = 0;
};

// Writes a file through a temporary file beside it, renamed over the target by Commit, so a
// failed save never destroys what was there. Without Commit the temporary file is removed.
class SafeFileWriter
{
public:
    explicit SafeFileWriter(const std::string& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    Stream& Out() { return *m_stream; }
    void Commit();

private:
    std::string m_path;
    std::string m_temporary;
    FileStream* m_stream = nullptr;
    bool m_committed = false;
};

// The whole content of a file; raises the open error or the read error.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

} // namespace quillaby
