#pragma once

#include <string>
#include <vector>

namespace quillaby {

// The files recently opened or saved, newest first, at most ten, each by its absolute path so
// that it can be found again from any working folder.
class RecentFiles
{
public:
    static constexpr std::size_t kCapacity = 10;

    // Puts the path, made absolute, at the top; a path already listed moves there.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return m_entries; }
    // The list kept between runs; a relative entry, whose folder is not known, is left out.
    void Assign(std::vector<std::string> entries);

    // The path from the current folder, without "." parts; ".." parts are kept, since a link
    // before them may lead elsewhere than dropping them would.
    static std::string Absolute(const std::string& path);

private:
    std::vector<std::string> m_entries;
};

} // namespace quillaby
