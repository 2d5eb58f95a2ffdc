/*
 * Backs the cursor browser: it checks file names and folders, previews a chosen .ani and reports
 * what can be opened. Preview loads into a fresh document and replaces the shown document, path
 * and player only after the load succeeds. On failure all three are cleared and a message is kept
 * instead. InfoText and FileToOpen read that state, so both are empty after a failed preview.
 */
#include "app/cursor_browser.h"

#include "app/command_boundary.h"
#include "platform/errors.h"
#include "platform/file_names.h"

#include <algorithm>
#include <filesystem>

namespace quillaby {

bool CursorBrowserModel::IsAnimatedCursor(const std::string& path)
{
    return LowerExtension(path) == ".ani";
}

std::optional<std::string> CursorBrowserModel::StartFolder(const std::string& lastVisited,
                                                           const std::string& shown)
{
    if (lastVisited.empty())
        return std::nullopt;
    std::error_code error;
    // A stored folder that is gone or is not a folder yields none, not an error.
    if (!std::filesystem::is_directory(lastVisited, error))
        return std::nullopt;
    // The same folder however it is spelt: in any case where the system ignores case, and
    // through links, but never two folders of names that differ only in case.
    if (std::filesystem::equivalent(lastVisited, shown, error))
        return std::nullopt;
    return lastVisited;
}

bool CursorBrowserModel::Preview(const std::string& path)
{
    // Loading into its own document leaves the one on show intact until the new one is known to be
    // good.
    auto document = std::make_unique<TKAniCur>();
    try {
        document->LoadFromFile(path);
        // A file that parses but has no frames or no steps counts as unreadable, so the player
        // never gets an empty cursor.
        if (document->FrameCount() == 0 || document->StepCount() == 0)
            throw Error(texts::kNoFrameFound);
    }
    catch (const std::exception& error) {
        m_player.Clear();
        m_document.reset();
        m_path.clear();
        m_problem =
            Format(texts::kCannotBeRead, FileNameOf(path).c_str(), DescribeError(error).c_str());
        return false;
    }
    m_document = std::move(document);
    m_path = path;
    m_problem.clear();
    m_player.Build(*m_document);
    return true;
}

std::string CursorBrowserModel::InfoText() const
{
    if (!m_document)
        return {};
    return "Title: " + m_document->Title + "\r\nAuthor: " + m_document->Author;
}

std::optional<std::string> CursorBrowserModel::FileToOpen() const
{
    std::error_code error;
    // The file is checked again here because it may have been removed since the preview.
    if (m_path.empty() || !std::filesystem::is_regular_file(m_path, error))
        return std::nullopt;
    return m_path;
}

} // namespace quillaby
