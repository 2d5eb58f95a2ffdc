/*
 * Keeps the recent-files list newest first and capped at kCapacity, storing each entry as an
 * absolute path so that repeats compare equal as strings. Add normalises through Absolute, drops
 * any copy already listed, then inserts at the front. Assign rebuilds the list from a saved one by
 * adding its entries oldest first.
 */
#include "app/recent_files.h"

#include <algorithm>
#include <filesystem>

namespace quillaby {

std::string RecentFiles::Absolute(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error);
    // When the path cannot be made absolute, it is kept exactly as given.
    if (error)
        return path;
    // lexically_normal is used only without ".." parts, since it would fold "a/.." away.
    if (std::none_of(absolute.begin(), absolute.end(),
                     [](const fs::path& part) { return part == ".."; }))
        return absolute.lexically_normal().string();
    fs::path kept;
    for (const fs::path& part : absolute)
        if (part != ".")
            kept /= part;
    return kept.string();
}

void RecentFiles::Add(const std::string& path)
{
    if (path.empty())
        return;
    const std::string absolute = Absolute(path);
    Remove(absolute);
    m_entries.insert(m_entries.begin(), absolute);
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
}

void RecentFiles::Remove(const std::string& path)
{
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
}

void RecentFiles::Assign(std::vector<std::string> entries)
{
    m_entries.clear();
    // Walking backwards adds the saved first entry last, so it ends at the top and the saved order
    // is kept.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (std::filesystem::path(*it).is_absolute())
            Add(*it);
}

} // namespace quillaby
