#pragma once

#include "app/preview_player.h"
#include "app/prompts.h"
#include "document/ani_cursor.h"

#include <memory>
#include <optional>
#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kBrowserCaption = "Browsing for animated cursors";
inline constexpr const char* kBrowserHint =
    "First select an animated cursor file (.ani) in the list on the left side.";
inline constexpr const char* kCannotBeRead = "%s cannot be read: %s";
inline constexpr const char* kBrowserLoading =
    "Loading animated cursors in the last saved folder... Please wait...";
} // namespace texts

// The cursor browser without its widgets: the cursor on show, its player and what the open
// button would open. A file that cannot be read empties the preview and says why, so neither
// the picture nor the open button stand for a file that is no longer the one selected.
class CursorBrowserModel
{
public:
    // ".ani" in any case.
    static bool IsAnimatedCursor(const std::string& path);
    // The folder the browser should change to after its placement is restored: the stored one
    // when it still exists and is not the folder shown; otherwise none.
    static std::optional<std::string> StartFolder(const std::string& lastVisited,
                                                  const std::string& shown);

    // Reads the file and plays it from step 0. False when it cannot be read: nothing is on show
    // then and Problem() says why.
    bool Preview(const std::string& path);
    // "damaged.ani cannot be read: …" after a failed Preview; empty otherwise.
    const std::string& Problem() const { return m_problem; }

    // "Title: …\r\nAuthor: …" of the cursor on show; empty before the first one.
    std::string InfoText() const;
    const std::string& PreviewedPath() const { return m_path; }
    // What the open button opens: the previewed file while it still exists.
    std::optional<std::string> FileToOpen() const;

    PreviewPlayer& Player() { return m_player; }
    const PreviewPlayer& Player() const { return m_player; }

private:
    std::unique_ptr<TKAniCur> m_document;
    PreviewPlayer m_player;
    std::string m_path;
    std::string m_problem;
};

} // namespace quillaby
