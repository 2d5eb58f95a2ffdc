#pragma once

#include <string>
#include <vector>

namespace quillaby {

// The recently opened files, newest first, at most ten.
class RecentFiles
{
public:
    static constexpr std::size_t kCapacity = 10;

    // Puts the path at the top; a path already listed moves there.
    void Add(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }
    void Assign(std::vector<std::string> entries);

private:
    std::vector<std::string> m_entries;
};

} // namespace quillaby
