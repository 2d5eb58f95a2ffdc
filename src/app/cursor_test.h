#pragma once

#include "app/document_session.h"
#include "app/preview_player.h"

#include <string>

namespace quillaby {

namespace texts {
inline constexpr const char* kCursorTestStarted =
    "Testing cursor during 30 seconds. Press \"Test Cursor\" again or F5 to stop earlier.";
inline constexpr const char* kCursorTestEnded = "End of the cursor test.";
} // namespace texts

// The cursor test: the document, with the title, author and hotspot as typed, goes through a
// temporary .ani file and our own reader, and its animation becomes the program's pointer for a
// while. The window turns the player's pictures into the pointer on its ticks.
class CursorTest
{
public:
    static constexpr int kDurationMs = 30000;

    // The toggle: starts the test, or stops it when it runs. Does nothing before a document is
    // loaded. A save error is raised and the test does not start; a file that cannot be read
    // back leaves the player empty, so the default pointer shows, with no message.
    void Toggle(DocumentSession& session, Prompts& prompts);
    // The time-out, or the toggle while the test runs.
    void Stop(Prompts& prompts);
    bool Running() const { return m_running; }

    // The animation to show; empty: the default pointer.
    PreviewPlayer& Player() { return m_player; }
    int HotspotX() const { return m_hotspotX; }
    int HotspotY() const { return m_hotspotY; }
    // The temporary file the last test went through (gone once the test has started).
    const std::string& TemporaryFile() const { return m_temporaryFile; }

private:
    void Start(DocumentSession& session, Prompts& prompts);

    PreviewPlayer m_player;
    int m_hotspotX = 0;
    int m_hotspotY = 0;
    bool m_running = false;
    std::string m_temporaryFile;
};

} // namespace quillaby
