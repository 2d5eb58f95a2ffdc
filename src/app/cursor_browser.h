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
inline constexpr const char* kBrowserLoading =
    "Loading animated cursors in the last saved folder... Please wait...";
} // namespace texts

// The cursor browser without its widgets: the cursor on show, its player and what the open
// button would open. A file that cannot be read changes nothing here, so the previous cursor
// goes on playing and stays the one the open button opens.
class CursorBrowserModel
{
public:
    // ".ani" in any case.
    static bool IsAnimatedCursor(const std::string& path);
    // The folder the browser should change to after its placement is restored: the stored one
    // when it still exists and is not the folder shown; otherwise none.
    static std::optional<std::string> StartFolder(const std::string& lastVisited,
                                                  const std::string& shown);

    // Reads the file and plays it from step 0; on failure shows the error and keeps the
    // previous cursor. False when nothing changed.
    bool Preview(const std::string& path, Prompts& prompts);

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
};

} // namespace quillaby
