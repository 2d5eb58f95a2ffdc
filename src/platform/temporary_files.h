#pragma once

#include <string>

namespace quillaby {

// Every temporary file we write starts with this, followed by six random letters and digits.
inline constexpr const char* kTemporaryPrefix = ".qb";

// Temporary files that a process stopped by a signal must not leave behind. A file is listed
// while it exists only as work in progress; the list is cleared from a signal handler, so it
// is kept in a form a handler may walk: no locks, no allocation, one unlink per entry.
class TemporaryFile
{
public:
    TemporaryFile() = default;
    explicit TemporaryFile(const std::string& path);
    ~TemporaryFile() { Release(); }
    TemporaryFile(TemporaryFile&& other) noexcept : m_slot(other.m_slot) { other.m_slot = nullptr; }
    TemporaryFile& operator=(TemporaryFile&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_slot = other.m_slot;
            other.m_slot = nullptr;
        }
        return *this;
    }

    // Takes the path off the list; the file itself is left as it is.
    void Release();

private:
    void* m_slot = nullptr;
};

// Removes every listed file. Safe to call from a signal handler; whoever handles SIGINT or
// SIGTERM calls this before the process ends.
void RemoveTemporaryFiles() noexcept;

// For a process with no handler of its own: SIGINT and SIGTERM remove the listed files and
// then end the process as the signal would have.
void RemoveTemporaryFilesOnSignals();

// A tag for temporary names (see SafeFileWriter) that says which process writes them for which
// target: "~<process id>~<target's file name>".
std::string TemporaryTag(const std::string& targetName);

// Removes the temporary files in `folder` tagged for `targetName` by a process that is no longer
// running, left behind when that one was killed outright. Files of a running writer (this one
// included) are left alone. Says how many were removed.
int RemoveStaleTemporaries(const std::string& folder, const std::string& targetName);

} // namespace quillaby
