#pragma once

#include "platform/stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillaby {

// What an archive may unpack to: every cursor file we read fits in one entry, and a theme with
// every size of every role in the total.
struct ArchiveLimits
{
    std::uint64_t entryBytes = kMaxInputFileBytes;
    std::uint64_t totalBytes = kMaxInputFileBytes;
    std::size_t entries = 100000;
};

// Whether the name is that of a .zip or a tar archive (.tar, .tar.gz, .tgz, .tar.xz ...).
bool IsArchiveName(const std::string& path);

// An archive's content unpacked into a new folder only this user may enter, removed with this
// object. Nothing is written outside it: an entry named from the root or through "..", or lying
// beneath a link, refuses the archive; a link leading out of the folder (from the root or
// through "..") and entries that are neither files, folders nor links are left out with a
// warning. Sizes are counted as the data is unpacked, not taken from the headers.
class UnpackedArchive
{
public:
    explicit UnpackedArchive(const std::string& archivePath, const ArchiveLimits& limits = {});
    ~UnpackedArchive();
    UnpackedArchive(const UnpackedArchive&) = delete;
    UnpackedArchive& operator=(const UnpackedArchive&) = delete;

    // The folder the content stands for: one named after the archive, or the one folder all of
    // it lies in.
    const std::string& Folder() const { return m_folder; }
    const std::vector<std::string>& Warnings() const { return m_warnings; }

private:
    std::string m_temporary;
    std::string m_folder;
    std::vector<std::string> m_warnings;
};

} // namespace quillaby
