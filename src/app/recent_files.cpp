#include "app/recent_files.h"

#include <algorithm>

namespace quillaby {

void RecentFiles::Add(const std::string& path)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
}

void RecentFiles::Assign(std::vector<std::string> entries)
{
    m_entries.clear();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        Add(*it);
}

} // namespace quillaby
