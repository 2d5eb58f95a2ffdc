#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillaby {

// The content of a regular file of at most `ceiling` bytes. A folder, device, FIFO or socket
// (or a link to one) is refused before it is opened for reading, so a FIFO never waits for a
// writer and a device never streams without end; a longer file is refused from its size. The
// messages name the file and `what` it should have been ("an install file").
std::vector<std::uint8_t> ReadRegularFile(const std::string& path, std::int64_t ceiling,
                                          const char* what);

// The same, or nothing when no file of that name exists.
std::optional<std::vector<std::uint8_t>>
ReadRegularFileIfAny(const std::string& path, std::int64_t ceiling, const char* what);

// Why the file cannot be read as a regular file ("is a FIFO"), nothing when it can.
std::optional<std::string> IrregularFileProblem(const std::string& path);

} // namespace quillaby
